// What the resource registry asks of the script engine, which lives above
// it: taking the text of a ".script" resource.
#pragma once

class ScriptValue;

class ScriptLoader {
public:
    virtual ~ScriptLoader() = default;
    // Loads the scripts of one resource's text; -1 means the text was refused.
    virtual int LoadScripts(const ScriptValue& text) = 0;
};
