#include "Local.h"
#include "records/ui/Screen.h"
#include "unknown/Thing.h"
