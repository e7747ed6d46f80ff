#pragma once

#include <cstddef>

namespace dizoda
{
// The handler executable carried inside the editor, to be written into the data folder and started from there.
struct EmbeddedExecutable
{
    const void* data;
    size_t size;
};

EmbeddedExecutable getEmbeddedPortHandler() noexcept;
} // namespace dizoda
