/*
 * Exposes a byte image delimited by two external symbols as pointer and length; nothing is copied
 * or allocated.
 */
#include "EmbeddedPortHandler.h"

extern "C" const unsigned char dizoda_embedded_port_handler[];
extern "C" const unsigned char dizoda_embedded_port_handler_end[];

namespace dizoda
{
EmbeddedExecutable getEmbeddedPortHandler() noexcept
{
    return { dizoda_embedded_port_handler,
             (size_t) (dizoda_embedded_port_handler_end - dizoda_embedded_port_handler) };
}
} // namespace dizoda
