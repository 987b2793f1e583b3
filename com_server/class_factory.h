// The class object COM receives from DllGetClassObject: makes objects of one
// factory-table entry. Each factory is a live object of the module while it
// is referenced, so a client holding one keeps the DLL loaded.
#pragma once

#include "factory_template.h"
#include "unknown.h"

#include <windows.h>
#include <unknwn.h>

class CClassFactory : public ForwardingUnknown<CUnknown, IClassFactory> {
public:
    // `factoryTemplate` outlives the factory (it is an entry of the table).
    explicit CClassFactory(const CFactoryTemplate* factoryTemplate);

    // IUnknown: through the owner (ForwardingUnknown).

    // INonDelegatingUnknown: adds IClassFactory.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

    // LockServer(TRUE) calls not yet undone, for DllCanUnloadNow.
    static LONG ServerLocks();

private:
    const CFactoryTemplate* factoryTemplate_;
};
