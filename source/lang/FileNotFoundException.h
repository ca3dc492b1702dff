// FileNotFoundException is declared with the rest of the exception tree.
#pragma once

#include "lang/Throwable.h"
