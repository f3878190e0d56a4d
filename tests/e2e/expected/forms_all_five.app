ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ ANSi Application Form                                                    ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Nightowl
Real Name       : John smith
Age             : 19
Voice Number    : +49 30 1234567
Country         : Germany
Modem BPS       : 28800
Type of CPU     : 486DX2-66

Years Drawing   : 6 years
Expert At       : Shading
Disaster At     : Fonts

Best Boards On :
.1. Dreamland BBS +49-30-1111 Bob
.2. Outer Limits +1-212-555 Sue
.3. Mystic Sky +44-20-777 Al

Group Affiliations :
.1. KsL artist since 1994
.2. ACiD member, two years
.3. ICE trial

BBS Information :
 BBS' Name      : Nightowl's Nest
 BBS' Number    : +49-30-9999
 NUP            : Enter
 # Users        : 42

Logo's Drawn    : 12
ASCii Drawn     : 30
ANSi Drawn      : About 100

His Famous Last Words To Us
 - greetings to the whole KeSTReL staff, I would love to draw for the group
 - and then more of it
 - third line.
 - 


ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ Coder Application Form                                                   ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Nightowl2
Real Name       : John doe
Age             : 20
Voice Number    : +49 30 1234567
Country         : Germany
Modem BPS       : 14400
Type of CPU     : 486DX2-66

Years Coding    : 3 years
Expert At       : Assembler
Disaster At     : Pascal

Best Boards On :
.1. Dreamland BBS +49-30-1111 Bob
.2. Outer Limits +1-212-555 Sue
.3. Mystic Sky +44-20-777 Al

Group Affiliations :
.1. KsL coder since 1995
.2. ACiD member, two years
.3. ICE trial

BBS Information :
 BBS' Name      : Nightowl's Nest
 BBS' Number    : +49-30-9999
 NUP            : Enter
 # Users        : 42

Intro's Done    : 4
Demo's Done     : 1
Others Done     : Tools

His Famous Last Words To Us
 - coding is my life and I spent many nights on a tiny intro for you, hope
 - you like it a lot
 - third line.
 - 


ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ VGArtist Application Form                                                ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Nightowl2
Real Name       : John doe
Age             : 20
Voice Number    : +49 30 1234567
Country         : Germany
Modem BPS       : 14400
Type of CPU     : 486DX2-66

Years Drawing   : 3 years
Expert At       : Raytracing
Disaster At     : Pascal

Best Boards On :
.1. Dreamland BBS +49-30-1111 Bob
.2. Outer Limits +1-212-555 Sue
.3. Mystic Sky +44-20-777 Al

Group Affiliations :
.1. KsL coder since 1995
.2. ACiD member, two years
.3. ICE trial

BBS Information :
 BBS' Name      : Nightowl's Nest
 BBS' Number    : +49-30-9999
 NUP            : Enter
 # Users        : 42

Logo's Done     : 4
Drawigs Done    : 25
Resolution      : 640x480

His Famous Last Words To Us
 - coding is my life and I spent many nights on a tiny intro for you, hope
 - you like it a lot
 - the third line now runs over the edge of the screen so the last few words
 - move down


ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ DiSTSite Application Form                                                ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Nightowl2
Real Name       : John doe
Age             : 20
Voice Number    : +49 30 1234567
Country         : Germany
Modem BPS       : 14400
Type of CPU     : 486DX2-66

Years BBS'ing   : 5
Pay for LD calls: Raytracing
Call's a day    : 3

Best Boards On :
.1. Dreamland BBS +49-30-1111 Bob
.2. Outer Limits +1-212-555 Sue
.3. Mystic Sky +44-20-777 Al

Group Affiliations :
.1. KsL coder since 1995
.2. ACiD member, two years
.3. ICE trial

BBS Information :
 BBS' Name      : Owl hollow
 BBS' Number    : +49-30-9999
 NUP            : Enter
 # Users        : 42

WHQ for         : KsL
DiST for        : ACiD, iCE
Nets            : Fidonet

His Famous Last Words To Us
 - coding is my life and I spent many nights on a tiny intro for you, hope
 - you like it a lot
 - the third line now runs over the edge of the screen so the last few words
 - this fourth line is typed until it is full and the last word is lost forever


ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ ANSi Request Form                                                        ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : Owl
Real Name       : John doe
Age             : 20
Voice Number    : +49 30 1234567
Country         : Germany
Modem BPS       : 14400
Type of CPU     : 486DX2-66

Logo (Y/N)      : Y
Drawing (Y/N)   : Raytracing
Poem (Y/N)      : Y

Best Boards On :
.1. Dreamland BBS +49-30-1111 Bob
.2. Outer Limits +1-212-555 Sue
.3. Mystic Sky +44-20-777 Al

Group Affiliations :
.1. KsL coder since 1995
.2. ACiD member, two years
.3. ICE trial

BBS Information :
 BBS' Name      : Owl hollow
 BBS' Number    : +49-30-9999
 NUP            : Enter
 # Users        : 42

Way of paying   : Money and source code

His Famous Last Words To Us
 - coding is my life and I spent many nights on a tiny intro for you, hope;
 - bye now
 - the third line now runs over the edge of the screen so the last few words
 - this fourth line is typed until it is full and the last word is lost forever


