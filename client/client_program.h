// What the program sets up before its application object runs: its own
// resources, and the engine's script interpreter, which every engine core
// the program makes afterwards builds for itself. (The one rules object is
// a static object ahead of the application object, see main.cpp.)
#pragma once

void PrepareClientProgram();
