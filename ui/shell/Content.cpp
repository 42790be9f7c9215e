#include "shell/Content.h"
