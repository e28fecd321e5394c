// cgconv: decodes any picture the engine reads into a PNG, or encodes a PNG
// into a QNT with the engine's encoder. For fixtures it also writes a PNG as a
// PMS (16-bit colour, 8-bit alpha) or as a QJP (JPEG colour, PMS mask).
#include <cstdio>
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "platform/fs/native_path.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: cgconv topng <picture> <output.png>\n"
                 "       cgconv toqnt|topms|toqjp <input.png> <output>\n");
    // 2 marks a wrong command line, 1 a file that could not be read, decoded or written.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    const std::string mode = argv[1];
    if (mode != "topng" && mode != "toqnt" && mode != "topms" && mode != "toqjp")
        return Usage();
    // The three encoding modes take PNG input only; "topng" takes whatever the decoder knows.
    const bool fromPng = mode != "topng";
    std::vector<unsigned char> input;
    // An empty file is reported as unreadable too. This return comes before the components are
    // created, so it has nothing to release.
    if (!filesystem::ReadFileToBuffer(platform::fs::FromNativePath(argv[2]), input) || input.empty()) {
        std::fprintf(stderr, "cgconv: %s: cannot read\n", argv[2]);
        return 1;
    }
    // From here on failures set status instead of returning, so that the releases at the end are
    // reached.
    kSurfaceFactoryComponent.create(ComponentContext{});
    kDecodeCGComponent.create(ComponentContext{});
    decodecg::CDecodeCG* decoder = GetDecodeCGComponent();
    const int type = decoder->GetType(input.data(), int(input.size()));
    // In the encoding modes another picture type is turned away without decoding it, even if the
    // decoder could read it. A null picture stands for both this and a failed decode.
    ICGSurface* picture =
        (fromPng && type != decodecg::kTypePNG) ? nullptr : decoder->Decode(input.data(), int(input.size()));
    int status = 0;
    if (!picture) {
        std::fprintf(stderr, "cgconv: %s: %s\n", argv[2],
                     fromPng ? "not a PNG the engine reads" : "not a picture the engine reads");
        status = 1;
    } else {
        cgconv::Bytes output;
        // The QJP gets a JPEG only if the picture has colour and a mask only if it has alpha; an
        // empty part tells WriteQJP to leave it out.
        if (mode == "topng")
            output = cgconv::EncodePNG(*picture);
        else if (mode == "toqnt")
            output = cgconv::EncodeQNT(*picture);
        else if (mode == "topms")
            output = cgconv::EncodePMS(*picture);
        else
            output = cgconv::WriteQJP(picture->GetWidth(), picture->GetHeight(),
                                      picture->HasPixel() ? cgconv::EncodeJPEG(*picture, 90) : cgconv::Bytes{},
                                      picture->HasAlpha() ? cgconv::EncodePMSMask(*picture) : cgconv::Bytes{});
        // EncodePNG and EncodeQNT return no bytes when they fail, so this message covers a failed
        // encode as well as a failed write.
        if (output.empty() || !filesystem::WriteBufferToFile(output, platform::fs::FromNativePath(argv[3]))) {
            std::fprintf(stderr, "cgconv: %s: cannot write\n", argv[3]);
            status = 1;
        }
        // The picture goes before the components, which are then released in the reverse order of
        // their creation.
        picture->Release();
    }
    kDecodeCGComponent.release();
    kSurfaceFactoryComponent.release();
    return status;
}
