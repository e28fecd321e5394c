#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/interface.h"

namespace kelp0 {

class CMainWindow;

// Finalisers: objects whose release runs a component's clean-up after a script run.
class CSetCallback : public ISetCallback {
public:
    ~CSetCallback() override { Drop(); }
    void AddFinalizer(IInterface* object) override;
    // Releases every object in list order, then empties the list.
    void CallFinalizers();
    // Forgets the objects without releasing them (the main system's destruction).
    void Drop();
    std::size_t Count() const { return finalizers_.size(); }

private:
    std::vector<RefPtr<IInterface>> finalizers_;
};

// Milliseconds since the start time the main system takes at start-up.
class LTimer : public ITimer {
public:
    void Start(std::uint32_t now) { start_ = now; }
    unsigned GetTime() override;

private:
    std::uint32_t start_ = 0;
};

// Opens web pages and local documents through the desktop, after asking.
class LOpenWeb : public IOpenWeb {
public:
    void OpenAfterConnectionConfirm(const char* address) override;
    int OpenHtmlDocument(const char* path) override;
};

// Reads single texts from the main EX data table: the default when the key is missing, empty when it holds no text.
class CEXFile {
public:
    std::string GetString(const char* key, const char* defaultText);
};

// The address starts with "http://" or "https://", ASCII case ignored.
bool IsWebAddress(const std::string& address);

} // namespace kelp0
