ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ DiSTSite Application Form                                                ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Night Owl
Real Name       : Jan de Vries
Age             : 19
Voice Number    : +31-20-5550123
Country         : The Netherlands
Modem BPS       : 14400
Type of CPU     : 486DX2-66

Years BBS'ing   : 7
Pay for LD calls: Yes
Call's a day    : 3

Best Boards On :
.1. Dune +31-20-5550987 spice Leto
.2. The Pit 555-0101 pit Grim
.3. Nexus 555-0199 - Oracle

Group Affiliations :
.1. KsL, ANSi artist, 1 year
.2. iCE, courier, 2 months
.3. Fire, coder, since 1993

BBS Information :
 BBS' Name      : Owl's Nest
 BBS' Number    : +31-20-5550444
 NUP            : hoot
 # Users        : 212

WHQ for         : KsL
DiST for        : Bad Cat
Nets            : FidoNet, ZyXELnet

His Famous Last Words To Us
 - I have drawn since I was nine and I would like to draw for the best group.
 - My board runs all night, and I can spread your packs to three nets.
 - Ask around about me on Dune.
 - Greetings to all of KsL!


