#include "data/Database.h"
#include "ledger/Posting.h"
