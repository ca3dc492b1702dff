#pragma once
// The stream failures live in the core exception tree; io code names them
// through these aliases.

#include "lang/Throwable.h"

namespace io {

using lang::DataCorruptedException;
using lang::FileNotFoundException;
using lang::IOException;

} // namespace io
