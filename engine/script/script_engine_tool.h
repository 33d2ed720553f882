// Puts the script engine into the engine core's tool table: every engine
// core initialised afterwards builds its script engine, registers it with
// its world, enables its function groups and hands it to the resource
// registry as the loader of ".script" resources.
#pragma once

class ScriptLoader;
class ZuzoZizoSystem;

void UseScriptEngine();

// The tool itself: the core's script engine, built and registered.
ScriptLoader* CreateScriptEngine(ZuzoZizoSystem& core);
