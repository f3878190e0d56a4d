// Form filling: not yet in effect; a form returns at once.
#include "forms/form_filling.h"

void RunForm(FormKind) {}
