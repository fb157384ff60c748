#include "services/pc_colours.h"
