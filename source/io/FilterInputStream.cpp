/*
 * Gives FilterInputStream an out-of-line destructor; every operation forwards inline.
 */
#include "io/FilterInputStream.h"

namespace io {

FilterInputStream::~FilterInputStream() = default;

} // namespace io
