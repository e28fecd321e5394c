#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaces/kelp0_ini.h"

namespace startup {

class CTokenFile;

// One volume group as the start-up file declares it.
struct CVolumeInfo {
    std::string name;
    std::int32_t value = -1; // -1: no value given
};

// The parsed "TobinStart.ini": every value with its default until the file sets it.
class CIniFile : public IKelp0Ini2 {
public:
    static constexpr int MaxIncludeDepth = 32;
    // Volume group indices beyond this are refused rather than allocated.
    static constexpr int MaxVolumeIndex = 65535;

    CIniFile();

    // Reads the file and parses it into this object (values not in the file keep theirs).
    bool load(const std::string& path);
    // Parses bytes as if they were the file at path; includes resolve beside path.
    bool parse(const unsigned char* data, std::size_t size, const std::string& path);

    int GetIniFileVersion() override { return version_; }
    const char* GetGameName() override { return gameName_.c_str(); }
    const char* GetRegName() override { return regName_.c_str(); }
    const char* GetCodeName() override { return codeName_.c_str(); }
    const char* GetDLL() override { return dllFolder_.c_str(); }
    const char* GetLoadDLL(int index) override;
    const char* GetSaveFolder() override { return saveFolder_.c_str(); }

    int GetViewWidth() const { return viewWidth_; }
    int GetViewHeight() const { return viewHeight_; }
    const std::string& GetBootName() const { return bootName_; }
    const std::vector<std::string>& GetLoadDLLList() const { return dllList_; }
    const std::vector<CVolumeInfo>& GetVolumeList() const { return volumes_; }
    bool GetUseJoypad() const { return useJoypad_; }
    int GetDefaultVolumeRate() const { return defaultVolumeRate_; }

private:
    enum class Form { Int, Token, Bool, IntIgnored, TokenIgnored, LoadDLL, Volume };
    struct Key {
        const char* name;
        Form form;
        int CIniFile::*intField;
        std::string CIniFile::*textField;
        bool CIniFile::*boolField;
    };
    static const Key s_keys[];

    // Shown: the failure's message is already on screen.
    enum class Result { Ok, SyntaxError, Shown };

    bool parseTokens(CTokenFile& file, const std::string& path);
    Result readValue(const Key& key, CTokenFile& file, const std::string& path);
    Result readLoadDLL(CTokenFile& file, const std::string& path);
    Result readVolume(CTokenFile& file);

    std::int32_t version_ = 1;
    std::int32_t viewWidth_ = 800;
    std::int32_t viewHeight_ = 600;
    std::string gameName_;
    std::string regName_;
    std::string codeName_ = "code.jab";
    std::string bootName_ = "Kelp0Mutex";
    std::string dllFolder_ = "DLL";
    std::vector<std::string> dllList_;
    std::vector<CVolumeInfo> volumes_;
    std::string saveFolder_ = "SaveData";
    bool useJoypad_ = false;
    std::int32_t defaultVolumeRate_ = 100;

    std::vector<std::string> parsing_; // files being parsed, outermost first (normalised)
};

} // namespace startup
