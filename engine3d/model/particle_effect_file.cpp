// The ".3de" text of a particle effect: the reader behind
// CParticleEffect::Load and the writer behind CParticleEffect::Save. The
// reader walks the token file key by key through one handler table; the
// writer refuses anything that would not read back the same.
//
// Sections, each starting at the line named:
//   [reading]   FindWord                  words of the enumerated keys
//   [reader]    class CParticleEffectReader  header keys, objects, key lists, handlers
//   [load]      CParticleEffect::Load     the reader's entry
//   [writing]   class CTextMaker          numbers, quoted strings, key lines
//   [emitter]   WriteEmitter              one object's keys in file order
//   [save]      CParticleEffect::MakeText the writer's entry
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/fileimage/text_utils.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/token_file.h"
#include "engine3d/model/particle_effect.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

// ---------------------------------------------------------------------------
// Reading

namespace {

// A key's words in file order; a word's index is its value.
using WordList = std::initializer_list<const char*>;

// Each list runs in step with its enum in the header, because EnumWord casts an index straight to
// the enum and the writer casts the enum back to an index. A word put in the middle would shift
// the meaning of the words after it: "カメラ" is index 2 and must stay EmitterKind::kCamera.
const WordList kKindWords = {"ビルボード", "ポリゴンオブジェクト", "カメラ", "カメラ振動"};
const WordList kMoveWords = {"直線", "ベジェ"};
const WordList kSpawnWords = {"標準", "球", "水平面"};
// These have no enum cast on either side: the index itself is stored as a key's mode. The key
// readers set mode 1 for a key that names no interpolation, so "線形" has to stay at index 1.
const WordList kInterpolationWords = {"なし", "線形", "球面線形"};
const WordList kBlendWords = {"標準", "加算"};
const WordList kDirectionWords = {"ランダム",       "指定方向", "エミッタ方向", "エミッタ逆方向",
                                  "エミッタ座標系", "任意平面", "生成方向"};
const WordList kAttitudeWords = {"なし",           "カメラ",     "移動方向",
                                 "移動＆飛行方向", "ターゲット", "飛行＆エミッタ移動方向"};

// The index of the text among the words (Shift-JIS), or -1.
int FindWord(const WordList& words, const std::string& text)
{
    // The match is exact and byte by byte. The literals are converted with Sjis for each
    // comparison, since the tokens hold the file's own Shift-JIS bytes; comparing with the plain
    // literal would not match.
    int index = 0;
    for (const char* word : words) {
        if (text == Sjis(word))
            return index;
        ++index;
    }
    return -1;
}

// The inverse of FindWord, used by the writer: null for a value with no word, for instance mode 3
// against the three interpolation words. CTextMaker::W turns that null into a failed save. The
// pointer is used after this returns, so it relies on what Sjis hands out outliving the call.
const char* Word(const WordList& words, std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= words.size())
        return nullptr;
    return Sjis(words.begin()[index]);
}

} // namespace

// One pass over one text. Read takes the header keys, ReadObject takes an object's keys, and
// KeyTable gives the handler that consumes each value. They all advance the same token cursor and
// never go back, so each handler has to stop exactly behind its value, where the next key begins.
// As a friend of CParticleEffect it fills the private fields directly.
class CParticleEffectReader {
public:
    CParticleEffectReader(CParticleEffect& effect, const char* data, std::size_t size)
        : effect_(effect),
          tokens_(data, size)
    {}

    // Running out of tokens is a success only here, between two top-level entries; inside an
    // object the same end makes ReadObject fail. Entries may come in any order, and a loop frame
    // given twice keeps the later value.
    bool Read()
    {
        for (;;) {
            std::string token;
            // Starting from kError means a failed read counts as the normal end only when the
            // token file says kEnd itself.
            int kind = CTokenFile::kError;
            if (!tokens_.ReadToken(token, kind)) {
                if (kind == CTokenFile::kEnd)
                    return true;
                // The result of the report is handed on as this method's own result, here and in
                // the other failure branches, so they depend on ReportSealEngineError returning
                // false.
                return ReportSealEngineError("%s", Sjis("トークン取得エラー"));
            }
            if (token == Sjis("ループ開始フレーム")) {
                if (!Expect("=") || !tokens_.ReadInt(effect_.loopStartFrame_))
                    return ReportSealEngineError("%s", Sjis("ループ開始フレームの読み込みに失敗しました"));
            } else if (token == Sjis("ループ終了フレーム")) {
                if (!Expect("=") || !tokens_.ReadInt(effect_.loopEndFrame_))
                    return ReportSealEngineError("%s", Sjis("ループ終了フレームの読み込みに失敗しました"));
            } else if (token == Sjis("オブジェクト")) {
                // Failures are reported from the inside out: an unknown key is first named by
                // ReadObject, then this more general message follows. For a failure that has no
                // message of its own, such as a count above the cap, this is the one that appears.
                if (!ReadObject())
                    return ReportSealEngineError("%s", Sjis("オブジェクトの読み込みに失敗しました"));
            } else {
                return ReportSealEngineError(Sjis("解析不能な先頭トークン【 %s 】が現れました"), token.c_str());
            }
        }
    }

private:
    using Handler = bool (CParticleEffectReader::*)(CEmitter&, int);
    // A row of the key table. Having the argument beside the handler lets one method serve many
    // keys, as RandomKey does with 0 to 20.
    struct CKey {
        Handler handler;
        int argument;
    };

    // Reads one object after its opening word: a name, "=", "{", then keys until "}". The emitter
    // is built in a local and joins the effect only at the closing brace, so an object that fails
    // halfway leaves nothing behind.
    bool ReadObject()
    {
        // A key missing from the file leaves its field as the constructor set it.
        CEmitter emitter;
        std::string token;
        int kind = CTokenFile::kError;
        if (!tokens_.ReadToken(emitter.name, kind) || !Expect("=") || !Expect("{"))
            return false;
        const auto& keys = KeyTable();
        for (;;) {
            if (!tokens_.ReadToken(token, kind))
                return false;
            if (token == "}") {
                effect_.emitters_.push_back(std::move(emitter));
                return true;
            }
            // Nothing stops a key from coming twice, and its handler then runs again. Single
            // values and the damage list are replaced, but the lists read by KeyList grow, because
            // it appends without clearing.
            const auto found = keys.find(token);
            if (found == keys.end())
                return ReportSealEngineError(Sjis("解析不能なオブジェクトトークン【 %s 】が現れました"), token.c_str());
            // The handler gets the emitter being built, not one in the effect, so it may write a
            // field before it knows that the whole value is good: on false the emitter is thrown
            // away.
            if (!(this->*found->second.handler)(emitter, found->second.argument))
                return false;
        }
    }

    // A required word or punctuation: its message names it when another
    // token stands there (the end of the text fails silently).
    bool Expect(const char* text)
    {
        // This relies on MatchToken leaving the cursor in place when the token differs. The
        // optional parts of the keys rest on the same rule: they try "}" first and then expect
        // ",".
        if (tokens_.MatchToken(text))
            return true;
        std::string token;
        int kind = CTokenFile::kError;
        // Reading the odd token is only a test for whether one is there. It is consumed, which
        // does no harm because every caller gives up on false.
        if (tokens_.ReadToken(token, kind))
            ReportSealEngineError(Sjis("トークン【 %s 】がありません"), text);
        return false;
    }

    // Takes a token of whatever kind and drops the kind, unlike TargetNameKey, which insists on a
    // string.
    bool Token(std::string& text)
    {
        int kind = CTokenFile::kError;
        return tokens_.ReadToken(text, kind);
    }

    bool Int(std::int32_t& value) { return Expect("=") && tokens_.ReadInt(value); }
    bool Float(float& value) { return Expect("=") && tokens_.ReadFloat(value); }
    // Reads exactly n values with a comma between them. A surplus value is not noticed here: with
    // n = 2, "= 1, 2, 3" stops behind the 2, and ReadObject then meets "," where a key should be
    // and fails.
    bool Floats(float* values, int n)
    {
        if (!Expect("="))
            return false;
        for (int i = 0; i < n; ++i)
            if ((i > 0 && !Expect(",")) || !tokens_.ReadFloat(values[i]))
                return false;
        return true;
    }
    bool Random(CParamWithRandRange& param)
    {
        // The range may be left out and is then 0, even if the field had another range before. So
        // "= 2, 0.5" gives value 2 and range 0.5, while "= 2" gives 2 and 0, which GetRandomValue
        // returns without a draw. Both go to the field only after the whole entry was read.
        float value = 0, range = 0;
        if (!Float(value))
            return false;
        if (tokens_.MatchToken(",") && !tokens_.ReadFloat(range))
            return false;
        param.value = value;
        param.range = range;
        return true;
    }
    // The word after "=": its index, -1 for a word not among them; false
    // when no word can be read.
    bool WordIndex(const WordList& words, int& index, std::string& word)
    {
        if (!Expect("=") || !Token(word))
            return false;
        index = FindWord(words, word);
        return true;
    }
    bool Interpolation(std::int32_t& mode)
    {
        // No "=" is expected, as this word stands inside a key's braces. An unknown word ends the
        // load, so a mode of -1 never reaches a stored key.
        std::string word;
        if (!Token(word))
            return false;
        mode = FindWord(kInterpolationWords, word);
        if (mode < 0)
            return ReportSealEngineError(Sjis("解析不能な補間タイプ【 %s 】が現れました"), word.c_str());
        return true;
    }

    // Key lists: at least one key, more after each ",".
    template <class Key, class ReadKey>
    bool KeyList(std::vector<Key>& list, ReadKey readKey)
    {
        // The list is not cleared first, so a repeated key, or "位置" followed by "位置リスト", adds to
        // what is there. Keys keep the order of the file; their frames are neither sorted nor
        // checked.
        if (!Expect("="))
            return false;
        // A comma promises another key, so a trailing one makes the next readKey fail. The
        // writer's Join puts commas only between entries for that reason.
        do {
            // A fresh key for each entry keeps optional parts from carrying over: a position key
            // without w1 and w2 gets 0 for both, not the values of the key before it.
            Key key{};
            if (!(this->*readKey)(key))
                return false;
            list.push_back(key);
        } while (tokens_.MatchToken(","));
        return true;
    }
    bool PositionKey(CEmitterPosKey& key)
    {
        // Three lengths are accepted: { frame, x, y, z }, the same with an interpolation word, and
        // that again with w1 and w2. The mode is set first because the shortest form never reaches
        // Interpolation. w1 without w2 is a failure.
        key.mode = 1;
        CEmitterPos& p = key.value;
        if (!Expect("{") || !tokens_.ReadInt(key.frame) || !Expect(",") || !tokens_.ReadFloat(p.x) || !Expect(",") ||
            !tokens_.ReadFloat(p.y) || !Expect(",") || !tokens_.ReadFloat(p.z))
            return false;
        if (tokens_.MatchToken("}"))
            return true;
        if (!Expect(",") || !Interpolation(key.mode))
            return false;
        if (tokens_.MatchToken("}"))
            return true;
        return Expect(",") && tokens_.ReadFloat(p.w1) && Expect(",") && tokens_.ReadFloat(p.w2) && Expect("}");
    }
    // Frame, value, maybe the interpolation (linear when left out).
    bool ScalarKey(std::int32_t& frame, std::int32_t& mode, float& value)
    {
        // Set before reading for the form that closes right after the value: { 10, 0.5 } gives
        // frame 10, value 0.5 and mode 1.
        mode = 1;
        if (!Expect("{") || !tokens_.ReadInt(frame) || !Expect(",") || !tokens_.ReadFloat(value))
            return false;
        if (tokens_.MatchToken("}"))
            return true;
        return Expect(",") && Interpolation(mode) && Expect("}");
    }
    bool TripleKey(std::int32_t& frame, std::int32_t& mode, float* values)
    {
        // All five parts are required here: rotation and colour keys cannot leave out the
        // interpolation word as scalar keys can. The chain of && stops at the first part that
        // fails, which keeps the reads in file order.
        return Expect("{") && tokens_.ReadInt(frame) && Expect(",") && tokens_.ReadFloat(values[0]) && Expect(",") &&
            tokens_.ReadFloat(values[1]) && Expect(",") && tokens_.ReadFloat(values[2]) && Expect(",") &&
            Interpolation(mode) && Expect("}");
    }
    bool SizeKey(CEmitterSizeKey& key) { return ScalarKey(key.frame, key.mode, key.value.value); }
    bool AlphaKey(CMulAlphaKey& key) { return ScalarKey(key.frame, key.mode, key.value.a); }
    bool RotateKey(CEmitterRotateKey& key)
    {
        float v[3] = {};
        if (!TripleKey(key.frame, key.mode, v))
            return false;
        key.value = CEmitterRotate(v[0], v[1], v[2]);
        return true;
    }
    bool MulColorKey(CMulColorKey& key)
    {
        float v[3] = {};
        if (!TripleKey(key.frame, key.mode, v))
            return false;
        // The file has three components. The fourth is set to 1, which leaves a product unchanged.
        key.value = CFrameMulColor(v[0], v[1], v[2], 1);
        return true;
    }
    bool AddColorKey(CAddColorKey& key)
    {
        float v[3] = {};
        if (!TripleKey(key.frame, key.mode, v))
            return false;
        // The fourth component is 0 here, not 1 as for the multiplying colour, because 0 leaves a
        // sum unchanged.
        key.value = CFrameAddColor(v[0], v[1], v[2], 0);
        return true;
    }

    // The key handlers; argument tells keys that share one apart.
    template <class Enum>
    bool EnumWord(Enum& field, const WordList& words, const char* message)
    {
        // The shared body of the strict word keys: an unknown word is reported and ends the load.
        // The message doubles as the format string, so each caller's text must hold exactly one %s
        // for the word.
        int index = -1;
        std::string word;
        if (!WordIndex(words, index, word))
            return false;
        if (index < 0)
            return ReportSealEngineError(Sjis(message), word.c_str());
        // The cast has no range check of its own; it is valid because FindWord returns an index
        // inside the list and the list matches the enum.
        field = static_cast<Enum>(index);
        return true;
    }
    bool KindKey(CEmitter& e, int) { return EnumWord(e.kind, kKindWords, "解析不能な種類【 %s 】が現れました"); }
    bool MoveTypeKey(CEmitter& e, int)
    {
        return EnumWord(e.moveType, kMoveWords, "解析不能な移動タイプ【 %s 】が現れました");
    }
    bool SpawnTypeKey(CEmitter& e, int)
    {
        return EnumWord(e.spawnPositionType, kSpawnWords, "解析不能な生成位置タイプ【 %s 】が現れました");
    }
    bool BlendKey(CEmitter& e, int)
    {
        return EnumWord(e.blendType, kBlendWords, "解釈不能なブレンドタイプ【 %s 】です");
    }
    // A word that is none of the direction's or attitude's is reported and
    // passed over: the field keeps its value.
    bool DirectionTypeKey(CEmitter& e, int)
    {
        int index = -1;
        std::string word;
        if (!WordIndex(kDirectionWords, index, word))
            return false;
        // Returning true after the report works because the unknown word is already consumed, so
        // the cursor stands at the next key.
        if (index < 0)
            ReportSealEngineError(Sjis("解釈不能な方向タイプ【 %s 】です"), word.c_str());
        else
            e.directionType = static_cast<DirectionType>(index);
        return true;
    }
    bool AttitudeTypeKey(CEmitter& e, int)
    {
        int index = -1;
        std::string word;
        // For the digits FindWord gives -1, and the lines below replace it before the check. A "0"
        // thus ends as 1, kCamera, and not as kNone, whose value is 0.
        if (!WordIndex(kAttitudeWords, index, word))
            return false;
        // The numbers are older words for the camera and the movement direction.
        if (word == "0")
            index = 1;
        else if (word == "1")
            index = 2;
        if (index < 0)
            ReportSealEngineError(Sjis("解釈不能な方向タイプ【 %s 】です"), word.c_str()); // the same text, kept
        else
            e.attitudeType = static_cast<AttitudeType>(index);
        return true;
    }
    bool SpawnDistanceKey(CEmitter& e, int) { return Float(e.spawnDistance); }
    bool PositionKeys(CEmitter& e, int) { return KeyList(e.positionKeys, &CParticleEffectReader::PositionKey); }
    bool SizeKeys(CEmitter& e, int which)
    {
        // 0 is the overall size, 1 the X size and 2 the Y size, as the rows of KeyTable pass them.
        auto& list = which == 0 ? e.sizeKeys : which == 1 ? e.sizeXKeys : e.sizeYKeys;
        return KeyList(list, &CParticleEffectReader::SizeKey);
    }
    bool RotationKeys(CEmitter& e, int) { return KeyList(e.rotationKeys, &CParticleEffectReader::RotateKey); }
    bool AlphaKeys(CEmitter& e, int) { return KeyList(e.alphaKeys, &CParticleEffectReader::AlphaKey); }
    bool MulColorKeys(CEmitter& e, int) { return KeyList(e.mulColorKeys, &CParticleEffectReader::MulColorKey); }
    bool AddColorKeys(CEmitter& e, int) { return KeyList(e.addColorKeys, &CParticleEffectReader::AddColorKey); }
    static CParamWithRandRange& RandomField(CEmitter& e, int which)
    {
        // The position in this array is the argument in the RandomKey rows of KeyTable: speed is
        // 11 in both places. A field put in the middle would silently send later keys to the wrong
        // field, so add new ones at the end. The index is not checked; only the table supplies it.
        CParamWithRandRange* fields[] = {
            &e.startSize,    &e.endSize,        &e.startSizeX,   &e.endSizeX,       &e.startSizeY,    &e.endSizeY,
            &e.offsetX,      &e.offsetY,        &e.offsetZ,      &e.fadeInFrames,   &e.fadeOutFrames, &e.speed,
            &e.acceleration, &e.moveDistance,   &e.moveCurve,    &e.startRotationX, &e.endRotationX,  &e.startRotationY,
            &e.endRotationY, &e.startRotationZ, &e.endRotationZ,
        };
        return *fields[which];
    }
    bool RandomKey(CEmitter& e, int which) { return Random(RandomField(e, which)); }
    bool TextureKey(CEmitter& e, int)
    {
        std::string first, other;
        if (!Expect("=") || !Token(first))
            return false;
        // Further names are read only to move past them. The writer puts out all 32 slots, but on
        // loading SetTexture works out slots 1 and up from the first name and the effect's folder.
        while (tokens_.MatchToken(","))
            if (!Token(other))
                return false;
        e.SetTexture(first, effect_.name_);
        return true;
    }
    bool PolygonKey(CEmitter& e, int) { return Expect("=") && Token(e.polygon); }
    bool FrameReferenceKey(CEmitter& e, int)
    {
        std::string word;
        if (!Expect("=") || !Token(word))
            return false;
        if (word == Sjis("エフェクト")) {
            e.frameReference = FrameReference::kEffect;
            return true;
        }
        std::int32_t index = 0;
        // The comparison comes first, so any word other than the two fails before a bracket is
        // looked for. The expected form is "ターゲット", then the index in square brackets, as in [2].
        if (word != Sjis("ターゲット") || !Expect("[") || !tokens_.ReadInt(index) || !Expect("]"))
            return false;
        e.frameReference = FrameReference::kTarget;
        // The list is replaced by this single index, which is also the only one WriteEmitter puts
        // out.
        e.targetIndex.assign(1, index);
        return true;
    }
    bool CountKey(CEmitter& e, int)
    {
        // Reading into a local keeps the field untouched until the cap is checked: 100000 is
        // accepted, 100001 fails.
        std::int32_t count = 0;
        // Every particle is made when the effect starts: a count above the
        // cap fails like a bad value.
        if (!Int(count) || count > CParticleEffect::kMaxCount)
            return false;
        e.count = count;
        return true;
    }
    // Milliseconds at 30 frames a second. One division in double rounds to
    // the nearest float of the exact frames for every int32 (1000 ms is 30
    // frames, 50 ms 1.5); the float 0.001 made 1000 ms 30.000002.
    bool MillisecondsKey(CEmitter& e, int which)
    {
        std::int32_t ms = 0;
        if (!Int(ms))
            return false;
        // The product is formed in 64 bits because 2147483647 × 30 is 64424509410, far beyond an
        // int32. The line below picks the target by reference; for the two fades only the value
        // changes and the range stays as it was.
        const float frames = static_cast<float>(static_cast<double>(std::int64_t(ms) * 30) / 1000.0);
        (which == 0 ? e.fadeInFrames.value : which == 1 ? e.fadeOutFrames.value : e.textureAnimFrames) = frames;
        return true;
    }
    bool TextureAnimFramesKey(CEmitter& e, int) { return Float(e.textureAnimFrames); }
    bool SelfRotationKey(CEmitter& e, int axis)
    {
        float v[2] = {};
        if (!Floats(v, 2))
            return false;
        // The two numbers are the start and end angle of one axis, and only the values are set,
        // not the ranges. With axis 1, "= 0, 360" sets startRotationY.value to 0 and
        // endRotationY.value to 360. The writer uses the separate start and end keys instead,
        // which carry a range as well.
        CParamWithRandRange* start[] = {&e.startRotationX, &e.startRotationY, &e.startRotationZ};
        CParamWithRandRange* end[] = {&e.endRotationX, &e.endRotationY, &e.endRotationZ};
        start[axis]->value = v[0];
        end[axis]->value = v[1];
        return true;
    }
    bool RevolutionKey(CEmitter& e, int which)
    {
        float v[2] = {};
        if (!Floats(v, 2))
            return false;
        // Angle and distance alternate, so the index is axis × 2, plus 1 for a distance: the Z
        // distance is 2 × 2 + 1 = 5, as in KeyTable.
        std::vector<float>* lists[] = {&e.revolutionAngleX,    &e.revolutionDistanceX, &e.revolutionAngleY,
                                       &e.revolutionDistanceY, &e.revolutionAngleZ,    &e.revolutionDistanceZ};
        // Replaces the list with exactly two entries, the length that floatList in WriteEmitter
        // demands.
        lists[which]->assign({v[0], v[1]});
        return true;
    }
    bool ChildFramesKey(CEmitter& e, int) { return Int(e.childFrames); }
    bool FreeFallKey(CEmitter& e, int)
    {
        std::int32_t on = 0;
        if (!Int(on))
            return false;
        e.freeFall = on != 0;
        return true;
    }
    bool MassKey(CEmitter& e, int) { return Float(e.mass); }
    bool AirResistanceKey(CEmitter& e, int) { return Float(e.airResistance); }
    bool DirectionKey(CEmitter& e, int)
    {
        float v[3] = {};
        if (!Floats(v, 3))
            return false;
        e.direction = {v[0], v[1], v[2]};
        return true;
    }
    bool DirectionAngleKey(CEmitter& e, int) { return Float(e.directionAngle); }
    bool TargetNameKey(CEmitter& e, int)
    {
        std::string text;
        int kind = CTokenFile::kError;
        // The only text key that insists on a string token, which is how the writer puts it out
        // through Quoted. A token of another kind fails even if its characters would do as a name.
        if (!Expect("=") || !tokens_.ReadToken(text, kind) || kind != CTokenFile::kString)
            return false;
        e.targetName = text;
        return true;
    }
    bool EmitterLinkKey(CEmitter& e, int) { return Int(e.emitterLinkType); }
    bool DamageKey(CEmitter& e, int)
    {
        // Cleared first, so the file's list replaces what the emitter held and a repeated key does
        // not add up, unlike KeyList. At least one value has to follow.
        e.damage.clear();
        if (!Expect("="))
            return false;
        do {
            std::int32_t value = 0;
            if (!tokens_.ReadInt(value))
                return false;
            e.damage.push_back(value);
        } while (tokens_.MatchToken(","));
        return true;
    }
    bool SoftFogEdgeKey(CEmitter& e, int)
    {
        // Read as a float, so both 1 and 0.5 turn it on; the writer puts out 1 or 0.
        float value = 0;
        if (!Float(value))
            return false;
        e.softFogEdge = value != 0;
        return true;
    }
    // Read and dropped.
    bool DroppedInt(CEmitter&, int)
    {
        // The value has to be consumed although it is not kept, otherwise ReadObject would take it
        // for the next key. It must still be a readable number, or the load fails.
        std::int32_t value = 0;
        return Int(value);
    }
    bool DroppedFloat(CEmitter&, int)
    {
        float value = 0;
        return Float(value);
    }

    static const std::unordered_map<std::string, CKey>& KeyTable()
    {
        using R = CParticleEffectReader;
        // Built on the first call and shared by all readers afterwards; the language makes the
        // initialisation of a function's static run once even with several threads. The map is
        // never deleted, so no destructor runs for it at exit.
        static const auto* table = [] {
            // A key missing here makes the whole load fail, so a key that is no longer used needs
            // a row with one of the dropping handlers. A new key needs its row here and, to be
            // saved, a line in WriteEmitter. The second number means something only to the handler
            // beside it.
            const std::pair<const char*, CKey> rows[] = {
                {"種類", {&R::KindKey, 0}},
                {"移動タイプ", {&R::MoveTypeKey, 0}},
                {"生成位置タイプ", {&R::SpawnTypeKey, 0}},
                {"生成距離", {&R::SpawnDistanceKey, 0}},
                {"位置", {&R::PositionKeys, 0}},
                {"位置リスト", {&R::PositionKeys, 0}},
                {"サイズリスト", {&R::SizeKeys, 0}},
                {"Ｘサイズリスト", {&R::SizeKeys, 1}},
                {"Ｙサイズリスト", {&R::SizeKeys, 2}},
                {"回転リスト", {&R::RotationKeys, 0}},
                {"アルファリスト", {&R::AlphaKeys, 0}},
                {"乗算カラーリスト", {&R::MulColorKeys, 0}},
                {"加算カラーリスト", {&R::AddColorKeys, 0}},
                {"開始サイズ", {&R::RandomKey, 0}},
                {"終了サイズ", {&R::RandomKey, 1}},
                {"開始Ｘサイズ", {&R::RandomKey, 2}},
                {"終了Ｘサイズ", {&R::RandomKey, 3}},
                {"開始Ｙサイズ", {&R::RandomKey, 4}},
                {"終了Ｙサイズ", {&R::RandomKey, 5}},
                {"オフセットＸ", {&R::RandomKey, 6}},
                {"オフセットＹ", {&R::RandomKey, 7}},
                {"オフセットＺ", {&R::RandomKey, 8}},
                {"テクスチャ", {&R::TextureKey, 0}},
                {"ブレンドタイプ", {&R::BlendKey, 0}},
                {"ポリゴン", {&R::PolygonKey, 0}},
                {"フレーム参照", {&R::FrameReferenceKey, 0}},
                {"個数", {&R::CountKey, 0}},
                {"アルファフェードイン時間", {&R::MillisecondsKey, 0}},
                {"アルファフェードアウト時間", {&R::MillisecondsKey, 1}},
                {"テクスチャアニメ時間", {&R::MillisecondsKey, 2}},
                {"アルファフェードインフレーム", {&R::RandomKey, 9}},
                {"アルファフェードアウトフレーム", {&R::RandomKey, 10}},
                {"テクスチャアニメフレーム", {&R::TextureAnimFramesKey, 0}},
                {"Ｘ軸自転角度", {&R::SelfRotationKey, 0}},
                {"Ｙ軸自転角度", {&R::SelfRotationKey, 1}},
                {"Ｚ軸自転角度", {&R::SelfRotationKey, 2}},
                {"Ｘ軸公転角度", {&R::RevolutionKey, 0}},
                {"Ｘ軸公転距離", {&R::RevolutionKey, 1}},
                {"Ｙ軸公転角度", {&R::RevolutionKey, 2}},
                {"Ｙ軸公転距離", {&R::RevolutionKey, 3}},
                {"Ｚ軸公転角度", {&R::RevolutionKey, 4}},
                {"Ｚ軸公転距離", {&R::RevolutionKey, 5}},
                {"子フレーム", {&R::ChildFramesKey, 0}},
                {"速度", {&R::RandomKey, 11}},
                {"加速度", {&R::RandomKey, 12}},
                {"移動距離", {&R::RandomKey, 13}},
                {"移動カーブ", {&R::RandomKey, 14}},
                {"自由落下", {&R::FreeFallKey, 0}},
                {"質量", {&R::MassKey, 0}},
                {"空気抵抗係数", {&R::AirResistanceKey, 0}},
                {"開始Ｘ回転角度", {&R::RandomKey, 15}},
                {"終了Ｘ回転角度", {&R::RandomKey, 16}},
                {"開始Ｙ回転角度", {&R::RandomKey, 17}},
                {"終了Ｙ回転角度", {&R::RandomKey, 18}},
                {"開始Ｚ回転角度", {&R::RandomKey, 19}},
                {"終了Ｚ回転角度", {&R::RandomKey, 20}},
                {"方向タイプ", {&R::DirectionTypeKey, 0}},
                {"方向", {&R::DirectionKey, 0}},
                {"方向角度", {&R::DirectionAngleKey, 0}},
                {"姿勢タイプ", {&R::AttitudeTypeKey, 0}},
                {"ターゲット名", {&R::TargetNameKey, 0}},
                {"エミッタ連動タイプ", {&R::EmitterLinkKey, 0}},
                {"ダメージ", {&R::DamageKey, 0}},
                {"ソフトフォグエッジ", {&R::SoftFogEdgeKey, 0}},
                {"アップベクトルタイプ", {&R::DroppedInt, 0}},
                {"停止フレーム", {&R::DroppedInt, 0}},
                {"子移動方向タイプ", {&R::DroppedInt, 0}},
                {"カーブＸ距離", {&R::DroppedFloat, 0}},
                {"カーブＹ距離", {&R::DroppedFloat, 0}},
                {"カーブＺ距離", {&R::DroppedFloat, 0}},
                {"子傾き", {&R::DroppedFloat, 0}},
                {"子傾き２", {&R::DroppedFloat, 0}},
            };
            auto* map = new std::unordered_map<std::string, CKey>;
            // Keys are stored in Shift-JIS so that a token can be looked up as it stands. emplace
            // keeps the first row when two have the same key, so a later duplicate would have no
            // effect.
            for (const auto& [key, row] : rows)
                map->emplace(Sjis(key), row);
            return map;
        }();
        return *table;
    }

    CParticleEffect& effect_;
    // The one cursor shared by all the methods above; what a method has consumed is gone for the
    // rest.
    CTokenFile tokens_;
};

bool CParticleEffect::Load(const void* bytes, int size)
{
    // Checked before Clear, so bad arguments leave the present definition as it was. The sign test
    // also has to come before the cast to size_t below, which would make a negative size enormous.
    // Null with size 0 is let through as an empty text.
    if (size < 0 || (!bytes && size > 0))
        return false;
    // This lets go of the sound too, so SetSource has to be called after Load. The name stays, and
    // TextureKey needs it as the folder of the textures.
    Clear();
    CParticleEffectReader reader(*this, static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    if (!reader.Read())
        return false;
    ++loadCount_;
    return true;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Builds the text; any value that would not read back the same marks it
// unwritable.
class CTextMaker {
public:
    // The text is only borrowed, so the caller's string must outlive the maker. A bad value does
    // not stop the work: ok_ goes to false, nothing sets it back, and MakeText looks at it once at
    // the end.
    explicit CTextMaker(std::string& text) : text_(text) {}

    bool Ok() const { return ok_; }
    void Raw(const char* bytes) { text_ += bytes; }
    void Raw(const std::string& bytes) { text_ += bytes; }
    // For the UTF-8 literals of the source. Names held by an emitter are already in the file's
    // encoding and go through Raw, since converting them here would garble them.
    void Text(const char* utf8) { text_ += Sjis(utf8); }

    // "%f", never an exponent; infinities and NaN do not read back.
    std::string F(float value)
    {
        // Text comes back even for a bad value, so the expression being built around it can go on;
        // the flag alone decides that it is thrown away.
        if (!std::isfinite(value))
            ok_ = false;
        return FormatString("%f", double(value));
    }
    std::string D(std::int32_t value) { return FormatString("%d", value); }
    // Between double quotes: a quote inside, or a lead byte that would take
    // the closing quote as its second byte, would end the string elsewhere.
    std::string Quoted(const std::string& value)
    {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(value[i]);
            if (c == '"' || (platform::text::IsSjisLeadByte(c) && i + 1 == value.size()))
                ok_ = false;
            // The second byte is skipped because it can itself look like a lead byte. For the two
            // bytes 83 83, one character, the walk ends cleanly; without the skip the second 83
            // would seem to be a lead byte at the end and the name would be refused.
            if (platform::text::IsSjisLeadByte(c))
                ++i;
        }
        return "\"" + value + "\"";
    }
    const char* W(const WordList& words, std::int32_t index)
    {
        const char* word = Word(words, index);
        if (!word) {
            ok_ = false;
            // An empty string, not null: callers join the result to a std::string, and that must
            // not be given a null pointer.
            return "";
        }
        return word;
    }
    // For rules about a whole field rather than a single value, such as the length of a list.
    void Fail() { ok_ = false; }

    // "\t" key " = " value "\r\n\r\n"
    void Line(const char* key, const std::string& value)
    {
        // The key is a source literal and is converted, while the value is added as it is, so it
        // must already be in the file's bytes.
        Raw("\t");
        Text(key);
        Raw(" = " + value + "\r\n\r\n");
    }
    // "\t" key " = value, range\r\n\r\n"
    void RandomLine(const char* key, const CParamWithRandRange& p) { Line(key, F(p.value) + ", " + F(p.range)); }
    // Entries joined by ",\r\n".
    template <class List, class Entry>
    void Join(const List& list, Entry entry)
    {
        // The separator goes in front of every entry but the first, so the text never ends in a
        // comma, which the reader would take as the promise of another entry. An empty list adds
        // nothing at all.
        bool first = true;
        for (const auto& item : list) {
            if (!first)
                Raw(",\r\n");
            first = false;
            Raw(entry(item));
        }
    }

private:
    std::string& text_;
    bool ok_ = true;
};

template <class Key>
std::string ScalarKeyText(CTextMaker& t, const Key& key, float value)
{
    // The value comes as its own parameter because size and alpha keys hold it under different
    // names. The calls in this sum only return strings and never append to the text, so the order
    // in which they are evaluated does not matter.
    return "\t\t{ " + t.D(key.frame) + ", " + t.F(value) + ", " + t.W(kInterpolationWords, key.mode) + " }";
}

std::string TripleKeyText(CTextMaker& t, std::int32_t frame, std::int32_t mode, float a, float b, float c)
{
    return "\t\t{ " + t.D(frame) + ", " + t.F(a) + ", " + t.F(b) + ", " + t.F(c) + ", " +
        t.W(kInterpolationWords, mode) + " }";
}

// Writes one object in a fixed order, though the reader takes the keys in any. A field that breaks
// a rule marks the maker as failed and the writing goes on. enabled and showPath have no key in
// the file, so they come back as the constructor sets them.
void WriteEmitter(CTextMaker& t, const CEmitter& e)
{
    t.Text("オブジェクト ");
    t.Raw(t.Quoted(e.name) + " = {\r\n");
    // For fields stored as a word on a line of its own. A value outside its list makes W fail the
    // save.
    auto wordRow = [&](const char* key, const WordList& words, std::int32_t value, const char* end) {
        t.Raw("\t");
        t.Text(key);
        t.Raw(std::string(" =\r\n\t\t") + t.W(words, value) + end);
    };
    wordRow("種類", kKindWords, std::int32_t(e.kind), "\r\n\r\n");
    wordRow("移動タイプ", kMoveWords, std::int32_t(e.moveType), "\r\n\r\n");
    wordRow("生成位置タイプ", kSpawnWords, std::int32_t(e.spawnPositionType), "\r\n\r\n");
    t.Line("生成距離", t.F(e.spawnDistance));

    t.Raw("\t");
    t.Text("位置リスト");
    t.Raw(" =\r\n");
    // Always the longest of the forms PositionKey accepts, so w1 and w2 are kept even when they
    // are 0.
    auto positionText = [&](const CEmitterPosKey& k) {
        const CEmitterPos& p = k.value;
        return "\t\t{ " + t.D(k.frame) + ", " + t.F(p.x) + ", " + t.F(p.y) + ", " + t.F(p.z) + ", " +
            t.W(kInterpolationWords, k.mode) + ", " + t.F(p.w1) + ", " + t.F(p.w2) + " }";
    };
    // This list is never left out. Without keys GetPosition gives all zero, so a single key with a
    // zero position stands for the same track; after loading, the list holds that one key. Its
    // mode is set so that W finds a word for it.
    if (e.positionKeys.empty()) {
        CEmitterPosKey zero;
        zero.mode = 1;
        t.Raw(positionText(zero));
    } else {
        t.Join(e.positionKeys, positionText);
    }
    t.Raw("\r\n\r\n");

    auto sizeList = [&](const char* key, const std::vector<CEmitterSizeKey>& list) {
        // The key is left out altogether, because KeyList needs at least one entry after "=" and
        // would refuse a bare key.
        if (list.empty())
            return;
        t.Raw("\t");
        t.Text(key);
        t.Raw(" =\r\n");
        t.Join(list, [&](const CEmitterSizeKey& k) { return ScalarKeyText(t, k, k.value.value); });
        t.Raw("\r\n\r\n");
    };
    sizeList("サイズリスト", e.sizeKeys);
    sizeList("Ｘサイズリスト", e.sizeXKeys);
    sizeList("Ｙサイズリスト", e.sizeYKeys);
    // Rotation and colour keys name their components differently, so each caller passes a small
    // function that copies its three into v. It must fill all three, as v starts out
    // uninitialised.
    auto tripleList = [&](const char* key, const auto& list, auto triple) {
        if (list.empty())
            return;
        t.Raw("\t");
        t.Text(key);
        t.Raw(" =\r\n");
        t.Join(list, [&](const auto& k) {
            float v[3];
            triple(k, v);
            return TripleKeyText(t, k.frame, k.mode, v[0], v[1], v[2]);
        });
        t.Raw("\r\n\r\n");
    };
    tripleList("回転リスト", e.rotationKeys, [](const CEmitterRotateKey& k, float* v) {
        v[0] = k.value.x;
        v[1] = k.value.y;
        v[2] = k.value.z;
    });
    if (!e.alphaKeys.empty()) {
        t.Raw("\t");
        t.Text("アルファリスト");
        t.Raw(" =\r\n");
        t.Join(e.alphaKeys, [&](const CMulAlphaKey& k) { return ScalarKeyText(t, k, k.value.a); });
        t.Raw("\r\n\r\n");
    }
    tripleList("乗算カラーリスト", e.mulColorKeys, [](const CMulColorKey& k, float* v) {
        v[0] = k.value.r;
        v[1] = k.value.g;
        v[2] = k.value.b;
    });
    tripleList("加算カラーリスト", e.addColorKeys, [](const CAddColorKey& k, float* v) {
        v[0] = k.value.r;
        v[1] = k.value.g;
        v[2] = k.value.b;
    });

    t.RandomLine("開始サイズ", e.startSize);
    t.RandomLine("終了サイズ", e.endSize);
    t.RandomLine("開始Ｘサイズ", e.startSizeX);
    t.RandomLine("終了Ｘサイズ", e.endSizeX);
    t.RandomLine("開始Ｙサイズ", e.startSizeY);
    t.RandomLine("終了Ｙサイズ", e.endSizeY);
    t.RandomLine("オフセットＸ", e.offsetX);
    t.RandomLine("オフセットＹ", e.offsetY);
    t.RandomLine("オフセットＺ", e.offsetZ);

    // A list of another length fails the save, as the loaded emitter gets its slots from
    // SetTexture and not from the number of names written.
    if (e.textures.size() != std::size_t(CEmitter::kTextureSlots))
        t.Fail();
    t.Raw("\t");
    t.Text("テクスチャ");
    t.Raw(" =\r\n");
    t.Join(e.textures, [&](const std::string& name) { return "\t\t" + t.Quoted(name); });
    t.Raw("\r\n");

    wordRow("ブレンドタイプ", kBlendWords, std::int32_t(e.blendType), "\r\n\r\n");
    // Written in frames, as the two fades are below, and not under the older-style time keys in
    // milliseconds: those hold whole milliseconds, and for the fades they carry no range.
    t.Line("テクスチャアニメフレーム", t.F(e.textureAnimFrames));
    t.Raw("\t");
    t.Text("ポリゴン");
    t.Raw(" =\r\n\t\t" + t.Quoted(e.polygon) + "\r\n\r\n");
    t.Raw("\t");
    t.Text("フレーム参照");
    t.Raw(" =\r\n");
    // The index goes out only for a target. A target without any index has nothing to put in the
    // brackets that FrameReferenceKey requires, so it falls through to the failure.
    if (e.frameReference == FrameReference::kEffect) {
        t.Raw("\t\t");
        t.Text("エフェクト");
        t.Raw("\r\n");
    } else if (e.frameReference == FrameReference::kTarget && !e.targetIndex.empty()) {
        t.Raw("\t\t");
        t.Text("ターゲット");
        t.Raw("[" + t.D(e.targetIndex[0]) + "]\r\n");
    } else {
        t.Fail();
    }
    t.Raw("\r\n");
    if (e.count > CParticleEffect::kMaxCount)
        t.Fail(); // would not load
    t.Line("個数", t.D(e.count));
    t.RandomLine("アルファフェードインフレーム", e.fadeInFrames);
    t.RandomLine("アルファフェードアウトフレーム", e.fadeOutFrames);

    // Unlike the key lists, an empty list is not skipped here but fails the save, because the
    // reader's result has two entries.
    auto floatList = [&](const char* key, const std::vector<float>& list) {
        if (list.size() != 2)
            t.Fail(); // read back as exactly two values
        t.Raw("\t");
        t.Text(key);
        t.Raw(" =\r\n");
        t.Join(list, [&](float v) { return "\t\t" + t.F(v); });
        t.Raw("\r\n");
    };
    floatList("Ｘ軸公転角度", e.revolutionAngleX);
    floatList("Ｙ軸公転角度", e.revolutionAngleY);
    floatList("Ｚ軸公転角度", e.revolutionAngleZ);
    floatList("Ｘ軸公転距離", e.revolutionDistanceX);
    floatList("Ｙ軸公転距離", e.revolutionDistanceY);
    floatList("Ｚ軸公転距離", e.revolutionDistanceZ);

    t.Line("子フレーム", t.D(e.childFrames));
    t.RandomLine("速度", e.speed);
    t.RandomLine("加速度", e.acceleration);
    t.RandomLine("移動距離", e.moveDistance);
    t.RandomLine("移動カーブ", e.moveCurve);
    t.Line("自由落下", t.D(e.freeFall ? 1 : 0));
    t.Line("質量", t.F(e.mass));
    t.Line("空気抵抗係数", t.F(e.airResistance));
    // Start and end go out as separate keys with their ranges; the paired key read by
    // SelfRotationKey would lose the ranges.
    t.RandomLine("開始Ｘ回転角度", e.startRotationX);
    t.RandomLine("終了Ｘ回転角度", e.endRotationX);
    t.RandomLine("開始Ｙ回転角度", e.startRotationY);
    t.RandomLine("終了Ｙ回転角度", e.endRotationY);
    t.RandomLine("開始Ｚ回転角度", e.startRotationZ);
    t.RandomLine("終了Ｚ回転角度", e.endRotationZ);

    // Always a word, so an attitude that was read from the digit "0" is saved as "カメラ".
    wordRow("姿勢タイプ", kAttitudeWords, std::int32_t(e.attitudeType), "\r\n");
    t.Raw("\t");
    t.Text("ターゲット名");
    t.Raw(" = " + t.Quoted(e.targetName) + "\r\n");
    t.Raw("\t");
    t.Text("エミッタ連動タイプ");
    t.Raw(" =\r\n\t\t" + t.D(e.emitterLinkType) + "\r\n");
    wordRow("方向タイプ", kDirectionWords, std::int32_t(e.directionType), "\r\n");
    t.Raw("\t");
    t.Text("方向");
    t.Raw(" =\r\n\t\t" + t.F(e.direction.x) + ", " + t.F(e.direction.y) + ", " + t.F(e.direction.z) + "\r\n");
    t.Line("方向角度", t.F(e.directionAngle));
    if (e.damage.empty())
        t.Fail(); // a list reads back with one value at least
    t.Raw("\t");
    t.Text("ダメージ");
    t.Raw(" =\r\n");
    t.Join(e.damage, [&](std::int32_t v) { return "\t\t" + t.D(v); });
    t.Raw("\r\n");
    t.Line("ソフトフォグエッジ", t.D(e.softFogEdge ? 1 : 0));
    t.Raw("}\r\n\r\n");
}

} // namespace

// Builds the whole text in memory and gives it out only if every value could be written. One bad
// value in one emitter refuses the entire effect. The effect's name and its sound are not part of
// the text.
bool CParticleEffect::MakeText(const CParticleEffect& effect, std::string& text)
{
    text.clear();
    CTextMaker t(text);
    // -1 stands for a loop frame that is not set; its line is left out, and since Load begins with
    // Clear, the frame is unset again after reading.
    if (effect.loopStartFrame_ != -1)
        t.Line("ループ開始フレーム", t.D(effect.loopStartFrame_));
    if (effect.loopEndFrame_ != -1)
        t.Line("ループ終了フレーム", t.D(effect.loopEndFrame_));
    for (const CEmitter& emitter : effect.emitters_)
        WriteEmitter(t, emitter);
    // By now the text may hold a value such as "inf" or a gap where a word was missing, so it is
    // emptied and a caller cannot take it for a usable file.
    if (!t.Ok())
        text.clear();
    return t.Ok();
}

} // namespace sealengine
