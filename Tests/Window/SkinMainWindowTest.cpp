#include "SkinTestSupport.h"
