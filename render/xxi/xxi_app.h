#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_counted.h"
#include "base/interfaces/xxi_loader.h"
#include "render/xxi/xxi_token_file.h"

namespace xxi {

// Tables larger than these are refused before anything is allocated.
inline constexpr std::int64_t kMaxRows = 1 << 20;
inline constexpr std::int64_t kMaxCells = 1 << 22; // rows x (integer + string cells)

// What both forms hold, and the look-ups they share.
class CTable : public CRefCounted<IXXILoader> {
public:
    int GetVersion() override { return version_; }
    int GetNumofLink() override { return numofLink_; }
    int GetNumofDWORD() override { return numofDWORD_; }
    int GetNumofString() override { return numofString_; }
    std::int32_t GetDWORD(int row, int column) override;
    const char* GetString(int row, int column) override;
    std::int32_t GetData(const char* key) override;
    int Reserved(int) override { return 0; }

    // The named values, for writers that copy a table.
    const std::map<std::string, std::int32_t>& GetDataMap() const { return data_; }

protected:
    struct Row {
        std::vector<std::int32_t> cells;
        std::vector<std::string> strings;
    };
    // Whether rows x perRow cells stay within the limits.
    static bool FitsLimits(std::int64_t rows, std::int64_t perRow);
    const Row* FindRow(int row) const;

    std::int32_t version_ = -1;
    std::int32_t numofLink_ = 0;
    std::int32_t numofDWORD_ = 0;
    std::int32_t numofString_ = 0;
    std::vector<Row> rows_;
    std::map<std::string, std::int32_t> data_;
};

// The text form: stored transformed, read as keywords and blocks.
class CApp final : public CTable {
public:
    bool Load(const char* path) override;
    // Parses plain (already decoded) text; path names the table in messages.
    bool LoadPlainText(std::vector<unsigned char> text, const char* path);

private:
    void Reset();
    bool Parse(const char* path);
    bool ReadVersion();
    bool ReadNumofLink();
    bool ReadNumofDWORD();
    bool ReadNumofString();
    bool ReadDefaultDWORD();
    bool ReadDWORDBlock();
    bool ReadDataBlock();
    // Writes values after "," into the cells of rows first..last.
    bool ReadValues(int first, int last);
    // Reports a syntax error (or the reader's limit error) with the line; false.
    bool Fail(const char* utf8Format);

    CTokenFile tokens_;
};

// The binary form "XI2".
class CApp2 final : public CTable {
public:
    bool Load(const char* path) override;
    bool LoadBytes(const std::vector<unsigned char>& bytes, const char* path);
};

} // namespace xxi

// A new loader for the text form or the binary form GUID, null for others.
IXXILoader* CreateXXILoader(const GUID& id);
