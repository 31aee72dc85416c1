#include "data/Database.h"
#include "shell/ui/TMain.h"
