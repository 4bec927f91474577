// A control that knows the bank: refused.
#include "controls/list_box.h"
#include "bank/bank.h"
