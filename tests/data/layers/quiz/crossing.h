#pragma once
// The question window reaching into the setup window: the layering check must refuse it.
#include "../setup/layout.h"
#include "controls/list_box.h"
#include "setup/vemsa0.h"
