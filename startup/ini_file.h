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
    std::int32_t value = -1;  // -1: no value given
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

    int GetIniFileVersion() override { return m_version; }
    const char* GetGameName() override { return m_gameName.c_str(); }
    const char* GetRegName() override { return m_regName.c_str(); }
    const char* GetCodeName() override { return m_codeName.c_str(); }
    const char* GetDLL() override { return m_dllFolder.c_str(); }
    const char* GetLoadDLL(int index) override;
    const char* GetSaveFolder() override { return m_saveFolder.c_str(); }

    int GetViewWidth() const { return m_viewWidth; }
    int GetViewHeight() const { return m_viewHeight; }
    const std::string& GetBootName() const { return m_bootName; }
    const std::vector<std::string>& GetLoadDLLList() const { return m_dllList; }
    const std::vector<CVolumeInfo>& GetVolumeList() const { return m_volumes; }
    bool GetUseJoypad() const { return m_useJoypad; }
    int GetDefaultVolumeRate() const { return m_defaultVolumeRate; }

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

    std::int32_t m_version = 1;
    std::int32_t m_viewWidth = 800;
    std::int32_t m_viewHeight = 600;
    std::string m_gameName;
    std::string m_regName;
    std::string m_codeName = "code.jab";
    std::string m_bootName = "Kelp0Mutex";
    std::string m_dllFolder = "DLL";
    std::vector<std::string> m_dllList;
    std::vector<CVolumeInfo> m_volumes;
    std::string m_saveFolder = "SaveData";
    bool m_useJoypad = false;
    std::int32_t m_defaultVolumeRate = 100;

    std::vector<std::string> m_parsing;  // files being parsed, outermost first (normalised)
};

} // namespace startup
