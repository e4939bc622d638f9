// Hands the directories' pickers to the core windows that open them (the municipality picker of
// the office record, the bank picker of the IBAN calculator). The program calls this once at
// start-up, before any of those windows is shown.
#pragma once

void registrarSelectoresDirectorio();
