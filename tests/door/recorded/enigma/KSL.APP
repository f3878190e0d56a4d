ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ
-=๐ ANSi Application Form                                                    ๐=-
ออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออ

Handle          : SpaceDog
Real Name       : Hans Mueller
Age             : 
Voice Number    : 
Country         : 
Modem BPS       : 
Type of CPU     : 

Years Drawing   : 
Expert At       : 
Disaster At     : 

Best Boards On :
.1. 
.2. 
.3. 

Group Affiliations :
.1. 
.2. 
.3. 

BBS Information :
 BBS' Name      : 
 BBS' Number    : 
 NUP            : 
 # Users        : 

Logo's Drawn    : 
ASCii Drawn     : 
ANSi Drawn      : 

His Famous Last Words To Us
 - 
 - 
 - 
 - 


