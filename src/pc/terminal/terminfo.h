// The one terminfo look-up, outside namespace term: terminfo's header declares a struct term
// and defines names such as "columns" as macros.
#pragma once

// The number of colours terminfo gives for $TERM (0 when it names none), or -1 when terminfo
// does not know the terminal.
int TerminfoColours(int fd);
