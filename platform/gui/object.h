// CObject with runtime class records, so that document templates, splitter
// panes and user-interface threads can be created from a class record.
#pragma once

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    // Only the address of the base's record is stored, so the two records may be initialized in
    // either order across source files.
    const CRuntimeClass* m_pBaseClass;

    // Null for a class set up with IMPLEMENT_DYNAMIC, which stores no creator. With
    // IMPLEMENT_DYNCREATE the object comes from new and the caller owns it.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // The virtual call picks the record of the object's real class; a class without
    // DECLARE_DYNAMIC answers with its nearest base's record.
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
    static const CRuntimeClass classCObject;
};

// RUNTIME_CLASS(CWnd) becomes (&CWnd::classCWnd).
#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static const CRuntimeClass class##name;                                                        \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##name; }

#define DECLARE_DYNCREATE(name)                                                                    \
    DECLARE_DYNAMIC(name)                                                                          \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(name, base) const CRuntimeClass name::class##name{#name, nullptr, RUNTIME_CLASS(base)};

// The class needs a default constructor, because CreateObject calls new without arguments.
#define IMPLEMENT_DYNCREATE(name, base)                                                            \
    CObject* name::CreateObject() { return new name; }                                             \
    const CRuntimeClass name::class##name{#name, &name::CreateObject, RUNTIME_CLASS(base)};
