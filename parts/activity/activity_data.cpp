/*
 * Keeps an activity's register of part names and engine part numbers, and turns the activity with
 * its parts into an image and back. Part numbers belong to one run of the engine, so Save writes
 * children, references and radio members as registered names. Load gives every part a new number,
 * reads all the records, and only then turns the names back into links, since a record may name a
 * part that comes later. Load fills a copy that replaces the object at the very end, while parts
 * made in the engine on the way are removed again if a read fails. It needs an engine and an empty
 * part register.
 */
#include "parts/activity/activity_data.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "parts/core/controller_stack.h"
#include "parts/core/gui_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"

namespace partsengine {
namespace {

// The number each reference kind names, in the image's order.
std::array<std::int32_t, CActivityData::kReferenceKinds> References(const CGUIModel& m)
{
    // The position is the kind: index 0 must match case 0 of SetReference, and so on to the check
    // box link at 5. The image stores no kind numbers, so another order here would give saved
    // links another meaning.
    return {m.alphaClipper, m.cursorLinkPart, m.hScrollLink, m.vScrollLink, m.rateScrollLink, m.checkBoxLink};
}

void SetReference(CGUIComponent& part, int kind, int number)
{
    switch (kind) {
    case 0: part.SetAlphaClipperNumber(number); break;
    case 1: part.SetCursorLinkPart(number); break;
    case 2: part.SetHScrollLink(number); break;
    case 3: part.SetVScrollLink(number); break;
    case 4: part.SetRateScrollLink(number); break;
    default: part.SetCheckBoxLink(number); break;
    }
}

// The part of a number without making one.
CGUIComponent* Existing(CGUIControllerStack& engine, int number)
{
    return engine.IsComponentExists(number) ? engine.FindComponent(number) : nullptr;
}

// The count, then the strings. Each is passed as a C string, so a name ends at its first NUL.
void WriteNameList(fileimage::CFileImageMaker& image, const std::vector<std::string>& names)
{
    image.WriteU32(std::uint32_t(names.size()));
    for (const std::string& name : names)
        image.WriteString(name.c_str());
}

// When a string cannot be read, the list keeps those read before it; when the count cannot be
// read, the list is left as it was.
bool ReadNameList(fileimage::CFileImageAnalyser& image, std::vector<std::string>& names)
{
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    names.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        if (!image.ReadString(names.emplace_back()))
            return false;
    return true;
}

// First name in name order of each registered number.
std::map<std::int32_t, const std::string*> NamesByNumber(const std::map<std::string, std::int32_t>& parts)
{
    // The values point at the keys of the map passed in, so the result is usable only while that
    // map lives and its entries stay. emplace ignores a number already present, which is what
    // keeps the first name.
    std::map<std::int32_t, const std::string*> names;
    for (const auto& [name, number] : parts)
        names.emplace(number, &name);
    return names;
}

// What a part record names, kept until every part of the image exists.
struct PartLinks {
    std::string name;
    std::int32_t number = 0; // as registered
    std::vector<std::string> children;
    // Indexed by reference kind; empty where the image has no link of that kind.
    std::array<std::optional<std::string>, CActivityData::kReferenceKinds> references;
    // Set from the view type of the loaded part; only such a part has a member list in the image.
    bool radio = false;
    std::vector<std::string> members;
};

} // namespace

// The register is keyed by name, so looking for a number walks through all of it.
bool CActivityData::HasPartNumber(int number) const
{
    return std::any_of(partNumbers.begin(), partNumbers.end(), [&](const auto& e) { return e.second == number; });
}

std::string CActivityData::GetPartName(int number) const
{
    const auto it =
        std::find_if(partNumbers.begin(), partNumbers.end(), [&](const auto& e) { return e.second == number; });
    return it == partNumbers.end() ? std::string() : it->first;
}

// Keeps both sides unique: a name or a number already registered is refused and nothing changes.
// The other methods rely on this to go from a number back to a single name.
bool CActivityData::AddPart(int number, const std::string& name)
{
    if (HasPartName(name) || HasPartNumber(number))
        return false;
    partNumbers.emplace(name, number);
    return true;
}

// Takes the name out of the register only; the part stays in the engine. The result is true for an
// unknown name too.
bool CActivityData::RemovePartName(const std::string& name)
{
    partNumbers.erase(name);
    return true;
}

// The index counts in name order, so adding or removing a name can shift the parts after it. On
// false, name and number are left as they were.
bool CActivityData::GetPartAt(int index, std::string& name, int& number) const
{
    if (index < 0 || std::size_t(index) >= partNumbers.size())
        return false;
    const auto it = std::next(partNumbers.begin(), index);
    name = it->first;
    number = it->second;
    return true;
}

// Children that are not registered in this activity are left out, so the list can be shorter than
// the part's own. False, with the list untouched, means no engine or no such part.
bool CActivityData::GetChildNames(int number, CGUIControllerStack* engine, std::vector<std::string>& names) const
{
    CGUIComponent* part = engine ? Existing(*engine, number) : nullptr;
    if (!part)
        return false;
    names.clear();
    const auto byNumber = NamesByNumber(partNumbers);
    for (int child : part->Model().children)
        if (const auto it = byNumber.find(child); it != byNumber.end())
            names.push_back(*it->second);
    return true;
}

bool CActivityData::GetRadioMemberNames(int number, CGUIControllerStack* engine, std::vector<std::string>& names) const
{
    CGUIComponent* part = engine ? Existing(*engine, number) : nullptr;
    // The view type is checked before the Make call below, so that this query reaches only a part
    // that already has a radio button box.
    if (!part || part->GetViewType() != kRadioButtonBoxView)
        return false;
    const auto byNumber = NamesByNumber(partNumbers);
    // The names are added to what the list already holds; Save clears its list before calling.
    for (int member : part->MakeRadioButtonBoxView()->model.members)
        if (const auto it = byNumber.find(member); it != byNumber.end())
            names.push_back(*it->second);
    return true;
}

// Adds one tag for each registered part, in name order, with -1 where the engine has no such part.
// Without an engine every tag is -1 and only the register is emptied. The intents and the int set
// are kept.
void CActivityData::RemoveParts(CGUIControllerStack* engine, std::vector<std::int32_t>& tags)
{
    for (const auto& [name, number] : partNumbers) {
        CGUIComponent* part = engine ? Existing(*engine, number) : nullptr;
        // The tag has to be read before the part is removed on the next lines.
        tags.push_back(part ? part->Model().tag : -1);
        if (part)
            engine->RemoveComponent(number);
    }
    partNumbers.clear();
    nameSet.clear();
    funcMaps.clear();
}

// Returns a copy; an unknown name and an intent without strings both give an empty list.
std::vector<std::string> CActivityData::GetIntent(const std::string& name) const
{
    const auto it = intents.find(name);
    return it == intents.end() ? std::vector<std::string>() : it->second.strings;
}

// Fails without an engine, when a registered part does not exist, or when a part's own save fails.
// The image may then already hold some records, so a caller must not use it after false.
bool CActivityData::Save(fileimage::CFileImageMaker& image, CGUIControllerStack* engine) const
{
    if (!engine)
        return false;
    const auto byNumber = NamesByNumber(partNumbers);
    auto registered = [&](int number) -> const std::string* {
        const auto it = byNumber.find(number);
        return it == byNumber.end() ? nullptr : it->second;
    };
    // Load reads this number first, into the version.
    image.WriteInt(1);
    image.WriteU32(std::uint32_t(partNumbers.size()));
    std::vector<std::string> names;
    // A part's record is its name, its children's names, the six references, the part's own data
    // and, for a radio button box, the member names. Load reads in this order, and nothing in the
    // image marks the fields, so the two must change together.
    for (const auto& [name, number] : partNumbers) {
        CGUIComponent* part = Existing(*engine, number);
        if (!part)
            return false;
        image.WriteString(name.c_str());
        names.clear();
        for (int child : part->Model().children)
            if (const std::string* childName = registered(child))
                names.push_back(*childName);
        WriteNameList(image, names);
        // A link that leaves the activity is dropped.
        for (std::int32_t target : References(part->Model())) {
            const std::string* targetName = registered(target);
            // A flag byte of 1 comes before a name; 0 stands alone, so an absent link takes one
            // byte.
            image.WriteU8(targetName ? 1 : 0);
            if (targetName)
                image.WriteString(targetName->c_str());
        }
        if (!part->Save(image))
            return false;
        if (part->GetViewType() == kRadioButtonBoxView) {
            names.clear();
            GetRadioMemberNames(number, engine, names);
            WriteNameList(image, names);
        }
    }
    image.WriteU32(std::uint32_t(nameSet.size()));
    for (const std::string& name : nameSet)
        image.WriteString(name.c_str());
    image.WriteU32(std::uint32_t(intents.size()));
    for (const auto& [name, intent] : intents) {
        image.WriteString(name.c_str());
        WriteNameList(image, intent.strings);
        image.WriteInt(intent.value);
    }
    image.WriteU32(std::uint32_t(funcMaps.size()));
    for (const auto& [name, tables] : funcMaps) {
        image.WriteString(name.c_str());
        image.WriteU32(std::uint32_t(tables.size()));
        for (const auto& [key, table] : tables) {
            image.WriteInt(key);
            image.WriteU32(std::uint32_t(table.entries.size()));
            for (const auto& [function, value] : table.entries)
                image.WriteString(function.c_str()).WriteString(value.c_str());
        }
    }
    image.WriteU32(std::uint32_t(intSet.size()));
    for (std::int32_t value : intSet)
        image.WriteInt(value);
    return true;
}

bool CActivityData::Load(fileimage::CFileImageAnalyser& image, CGUIControllerStack* engine)
{
    // Nothing has been taken from the engine yet, so this returns directly instead of through
    // fail.
    if (!engine || !partNumbers.empty())
        return false;
    // Read into a copy, so that a failed read keeps nothing; the int set is
    // added to, not replaced.
    CActivityData d = *this;
    // Every automatic number taken, whether or not its part was made: a
    // failed read removes the parts and frees the numbers, or its parts and
    // their links to one another would stay behind with no name to reach them.
    std::vector<int> taken;
    // Goes backwards through the numbers, so the last part made goes first, and frees each number
    // only after its part is removed.
    auto fail = [&] {
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            engine->RemoveComponent(*it);
            engine->FreeNumber(*it);
        }
        return false;
    };
    // 0 stands for a name that is not registered; the link steps below skip it and treat a record
    // numbered 0 as a failure.
    auto number = [&](const std::string& name) {
        const auto it = d.partNumbers.find(name);
        return it == d.partNumbers.end() ? 0 : it->second;
    };

    std::int32_t count = 0;
    if (!image.ReadInt(d.version) || !image.ReadInt(count))
        return fail();
    // In the order read; `order` then walks them in name order.
    std::vector<PartLinks> links;
    for (std::int32_t i = 0; i < count; ++i) {
        // The number is noted as soon as it is allocated, before the first read, so every later
        // failure gives it back.
        taken.push_back(engine->AllocateNumber());
        std::string name;
        PartLinks record;
        if (!image.ReadString(name) || !ReadNameList(image, record.children))
            return fail();
        for (auto& reference : record.references) {
            std::uint8_t present = 0;
            if (!image.ReadU8(present))
                return fail();
            // Only the value 1 is followed by a name; any other flag leaves the reference empty
            // and reads nothing more.
            if (present == 1 && !image.ReadString(reference.emplace()))
                return fail();
        }
        // FindComponent is called directly here, not through Existing, because the number is new
        // and the part has to be made.
        CGUIComponent* part = engine->FindComponent(taken.back());
        // The part arrives without the parent and children of its old place;
        // the links by name below give it those of the activity.
        if (!part || !part->Load(image, true))
            return fail();
        // The view type is known only once the part has loaded, which is why the member list
        // follows the part's data in the image.
        record.radio = part->GetViewType() == kRadioButtonBoxView;
        if (record.radio && !ReadNameList(image, record.members))
            return fail();
        // The number is new, so only the name can be taken already (AddPart
        // would also search the numbers, once per part). Images are written
        // in name order, where the name goes last without a search.
        const auto last = d.partNumbers.empty() ? d.partNumbers.end() : std::prev(d.partNumbers.end());
        // With "a", "b", "c" each name is greater than the last key and is put at the end. A "b"
        // after "c" goes through the plain emplace instead, and a second "c" is refused there and
        // fails the load.
        if (last != d.partNumbers.end() && last->first < name)
            d.partNumbers.emplace_hint(d.partNumbers.end(), name, taken.back());
        else if (!d.partNumbers.emplace(name, taken.back()).second)
            return fail();
        record.number = taken.back();
        // Moved only now, after the register has taken its own copy of the name.
        record.name = std::move(name);
        links.push_back(std::move(record));
    }
    // Sorts indices and leaves the records in place: names read as "c", "a", "b" give the order 1,
    // 2, 0. The register refused duplicates, so no two records compare equal and the order is
    // fully determined.
    std::vector<std::size_t> order(links.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto byName = [&](std::size_t a, std::size_t b) { return links[a].name < links[b].name; };
    if (!std::is_sorted(order.begin(), order.end(), byName))
        std::sort(order.begin(), order.end(), byName);

    // Each record's part is registered under its own number (read above).
    for (std::size_t index : order) {
        const PartLinks& record = links[index];
        CGUIComponent* parent = record.number ? Existing(*engine, record.number) : nullptr;
        if (!parent)
            return fail();
        // The part starts with no children and gets them back in the record's order, as each
        // SetParent puts its child last. A name that is not registered is skipped and does not
        // fail the load.
        parent->DetachChildren();
        for (const std::string& childName : record.children)
            if (const int childNumber = number(childName))
                if (CGUIComponent* child = Existing(*engine, childNumber))
                    child->SetParent(record.number); // puts it last among the children
    }
    // The kind is the outer loop, so one kind of link is set on all parts before the next kind
    // begins.
    for (int kind = 0; kind < kReferenceKinds; ++kind)
        for (std::size_t index : order) {
            const PartLinks& record = links[index];
            if (!record.number)
                return fail();
            const auto& target = record.references[std::size_t(kind)];
            // With no name, or a name that is not registered, no setter is called for this kind
            // and the load goes on.
            const int targetNumber = target ? number(*target) : 0;
            if (!targetNumber)
                continue;
            CGUIComponent* part = Existing(*engine, record.number);
            if (!part)
                return fail();
            SetReference(*part, kind, targetNumber);
        }
    for (std::size_t index : order) {
        const PartLinks& record = links[index];
        if (!record.radio)
            continue;
        CGUIComponent* part = record.number ? Existing(*engine, record.number) : nullptr;
        if (!part)
            return fail();
        if (part->GetViewType() != kRadioButtonBoxView)
            continue;
        CGUIRadioButtonBoxView* box = part->MakeRadioButtonBoxView();
        // Members that came with the part's own data are dropped first, so the box ends up with
        // just the named ones, under their new numbers and in the saved order.
        box->ClearMembers();
        for (const std::string& member : record.members)
            if (const int memberNumber = number(member))
                box->AddMember(memberNumber);
    }

    std::uint32_t n = 0;
    // The name set, the intents and the function tables are cleared in the copy before they are
    // read, so the image's contents replace the old ones.
    d.nameSet.clear();
    if (!fileimage::ReadRecordCount(image, n))
        return fail();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string name;
        if (!image.ReadString(name))
            return fail();
        d.nameSet.insert(std::move(name));
    }
    d.intents.clear();
    if (!fileimage::ReadRecordCount(image, n))
        return fail();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string name;
        CIntentData intent;
        if (!image.ReadString(name) || !ReadNameList(image, intent.strings) || !image.ReadInt(intent.value))
            return fail();
        // If a name comes twice, the later intent replaces the earlier one.
        d.intents[name] = std::move(intent);
    }
    d.funcMaps.clear();
    if (!fileimage::ReadRecordCount(image, n))
        return fail();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string name;
        std::uint32_t keys = 0;
        if (!image.ReadString(name) || !fileimage::ReadRecordCount(image, keys))
            return fail();
        // The entry is made even when no keys follow, so a name with no tables survives saving and
        // loading. A repeated name adds to the same tables.
        auto& tables = d.funcMaps[name];
        for (std::uint32_t k = 0; k < keys; ++k) {
            std::int32_t key = 0;
            std::uint32_t pairs = 0;
            if (!image.ReadInt(key) || !fileimage::ReadRecordCount(image, pairs))
                return fail();
            auto& entries = tables[key].entries;
            for (std::uint32_t p = 0; p < pairs; ++p) {
                std::string function, value;
                if (!image.ReadString(function) || !image.ReadString(value))
                    return fail();
                // A pair with an empty value is read to keep the place in the image but makes no
                // entry; a value already read for that function stays.
                if (!value.empty())
                    entries[function] = std::move(value);
            }
        }
    }
    if (!fileimage::ReadRecordCount(image, n))
        return fail();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int32_t value = 0;
        if (!image.ReadInt(value))
            return fail();
        d.intSet.insert(value);
    }
    *this = std::move(d);
    // The numbers in taken are not freed here: they now belong to the parts in the register.
    return true;
}

} // namespace partsengine
