// A control that knows the bank: refused (only controls/text.h may, until it moves).
#include "controls/list_box.h"
#include "bank/bank.h"
