#include "unused/Content.h"
