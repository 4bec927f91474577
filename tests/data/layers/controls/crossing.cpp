// A control that knows the bank: refused.
#include "bank/bank.h"
#include "controls/list_box.h"
