#pragma once
#include <string>

#include "base/component/ref_ptr.h"
#include "data/qvk/qvk_interfaces.h"

namespace partsengine {

// Where one kind of parts file is found: the game's archive of that kind,
// opened under its archive number, and in development mode loose files in a
// data folder, which are looked at first.
class CPartsFileAccess {
public:
    CPartsFileAccess(const char* archiveSuffix, int archiveNumber, const char* folder)
        : archiveSuffix_(archiveSuffix),
          archiveNumber_(archiveNumber),
          folderName_(folder)
    {}
    ~CPartsFileAccess() { Release(); }
    CPartsFileAccess(const CPartsFileAccess&) = delete;
    CPartsFileAccess& operator=(const CPartsFileAccess&) = delete;

    // Takes the archive factory and the development flag, opens the archive
    // when the game has one, and names the loose folder. False without the
    // archive factory, the main system or its start-up settings.
    bool Init();
    void Release();
    // The loose file "<folder>\<stem><extension>" (the stem lower-cased,
    // development mode only), else the archive entry of the name as given.
    bool Exists(const std::string& name, const char* extension) const;
    bool IsReady() const { return bool(factory_); }
    bool IsDevelopment() const { return development_; }
    // The loose folder, without a trailing backslash.
    const std::string& Folder() const { return folder_; }
    // The archive when the game has one and it was opened; else null.
    IQVKFile* Archive() const { return factory_ && archiveOpen_ ? factory_->Get(archiveNumber_) : nullptr; }

private:
    const char* archiveSuffix_;
    int archiveNumber_;
    const char* folderName_;
    RefPtr<IQVKFactory> factory_;
    bool development_ = false;
    bool archiveOpen_ = false;
    std::string folder_;
};

} // namespace partsengine
