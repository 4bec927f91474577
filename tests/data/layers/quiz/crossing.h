#pragma once
// The question window reaching into the setup window: the layering check must refuse it.
#include "setup/vemsa0.h"
#include "controls/list_box.h"
#include "../setup/layout.h"
