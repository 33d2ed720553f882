// What the resource registry asks of the script engine, which lives above
// it: taking the text of a ".script" resource. The engine's statistics read
// the interpreter's two counters through it too.
#pragma once

class ScriptValue;

class ScriptLoader {
public:
    virtual ~ScriptLoader() = default;
    // Loads the scripts of one resource's text; -1 means the text was refused.
    virtual int LoadScripts(const ScriptValue& text) = 0;
    // Registered scripts.
    virtual int GetLoadedCount() const { return 0; }
    // Instances not yet ended: running, waiting, stopped and failed ones.
    virtual int GetRunningCount() const { return 0; }
};
