// The question window's test reaching the setup window: its binary would have to link the
// setup window too. Refused.
#include "quiz/kerdes.h"
#include "setup/vemsa0.h"
#include "tests/gui_fixture.h"
