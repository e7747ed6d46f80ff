#pragma once

// Registers the editor shell as the engine's editor factory. The plug-in entry point calls it before it makes a
// processor; programs and tests that open editors call it once. Calling it again does nothing more.
namespace dizoda
{
void registerEditorShell();
}
