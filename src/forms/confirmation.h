// The framed window that asks whether the filled form is to be saved.
#pragma once

// Enter: CurrentField becomes FormDone; Esc: back to field 1.
void AskConfirmation();
