/*
 * Encodes rows of grey or blue-green-red pixels to JPEG, and decodes JPEG data to packed
 * red-green-blue pixels, through libjpeg. On a fatal error the library calls the handler's exit,
 * which stores the message and jumps back to the setjmp of the running function; there the coder
 * is destroyed and a failure returned. Encoded bytes collect in a fixed piece that goes to the
 * caller's write function when full, so a failed encode may already have delivered some.
 */
#include "platform/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// The platform's own INT32 stands; the library's header must not declare another.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr size_t kPieceBytes = 4096;
constexpr DWORD kMaxSide = 65500;

// The error handler: the library's own message routines, and an exit that jumps back.
struct CErrorManager
{
    // Must stay the first member: LeaveCoder turns the library's pointer to base back into the
    // whole structure.
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void LeaveCoder(j_common_ptr info)
{
    auto* errors = reinterpret_cast<CErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // The library does not expect error_exit to return, hence the jump; it is valid only while the
    // function that called setjmp is still running.
    std::longjmp(errors->back, 1);
}

// Replaces the library's default, which prints to stderr. Warnings therefore pass silently, and
// coding goes on after them.
void QuietMessage(j_common_ptr)
{
}

// The destination: one piece of the image's memory pool, handed to the caller when full.
struct CDestination
{
    jpeg_destination_mgr base;
    PFN_PlvJpegWrite write;
    void* context;
    JOCTET* buffer;
    DWORD emitted;
};

void InitDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<CDestination*>(info->dest);
    d->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kPieceBytes));
    d->emitted = 0;
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kPieceBytes;
}

boolean EmptyDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<CDestination*>(info->dest);
    // A refusal by the caller becomes a library error, and ERREXIT does not return, so emitted
    // counts accepted pieces only.
    if (!d->write(d->context, d->buffer, static_cast<DWORD>(kPieceBytes))) ERREXIT(info, JERR_FILE_WRITE);
    d->emitted += static_cast<DWORD>(kPieceBytes);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kPieceBytes;
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<CDestination*>(info->dest);
    // For 10000 bytes in all, two full pieces took 8192, 2288 bytes of the third are free, and
    // 4096 - 2288 = 1808 go out here.
    const size_t left = kPieceBytes - d->base.free_in_buffer;
    if (left && !d->write(d->context, d->buffer, static_cast<DWORD>(left))) ERREXIT(info, JERR_FILE_WRITE);
    d->emitted += static_cast<DWORD>(left);
}

} // namespace

int PlvJpegEncode(const PlvJpegEncodeRequest& r, PFN_PlvJpegWrite write, void* context, DWORD* emitted)
{
    // Stays 0 on every failure, even when write has already taken some pieces.
    if (emitted) *emitted = 0;
    // Rows may be padded but not short: 5 colour pixels need at least 15 bytes, so a rowBytes of
    // 16 passes. The product is taken in 64 bits and cannot wrap.
    if (!r.pixels || !write || r.width == 0 || r.rows == 0 || r.width > kMaxSide || r.rows > kMaxSide ||
        (r.components != 1 && r.components != 3) ||
        r.rowBytes < static_cast<ULONGLONG>(r.width) * static_cast<DWORD>(r.components))
        return -1;
    jpeg_compress_struct info;
    CErrorManager errors;
    CDestination destination{};
    std::memset(&info, 0, sizeof info);
    // The handler and the jump point are set up before the coder is created, since creation itself
    // can fail through error_exit.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = LeaveCoder;
    errors.base.output_message = QuietMessage;
    if (setjmp(errors.back)) {
        // Turns a code of 0 into -1, so that a failure never looks like success.
        const int code = errors.base.msg_code ? errors.base.msg_code : -1;
        jpeg_destroy_compress(&info);
        return code;
    }
    // The library checks the version and the structure's size it was built with.
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    destination.base.init_destination = InitDestination;
    destination.base.empty_output_buffer = EmptyDestination;
    destination.base.term_destination = TermDestination;
    destination.write = write;
    destination.context = context;
    info.dest = &destination.base;
    info.image_width = r.width;
    info.image_height = r.rows;
    info.input_components = r.components;
    // Colour pixels arrive blue first: the library takes them in that order itself.
    info.in_color_space = r.components == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    // Takes its choices from in_color_space, set above, and resets the quality and Huffman
    // options, so it must come before those are set.
    jpeg_set_defaults(&info);
    info.optimize_coding = r.optimizeHuffman ? TRUE : FALSE;
    jpeg_set_quality(&info, r.quality, r.baseline ? TRUE : FALSE);
    jpeg_start_compress(&info, TRUE);
    for (DWORD row = 0; row < r.rows; ++row) {
        JSAMPROW line = const_cast<JSAMPROW>(r.pixels + static_cast<size_t>(row) * r.rowBytes);
        (void)jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // Read after jpeg_finish_compress, which calls TermDestination to deliver and count the last
    // piece.
    if (emitted) *emitted = destination.emitted;
    jpeg_destroy_compress(&info);
    return 0;
}

bool PlvJpegDecode(const BYTE* data, size_t length, size_t maxPixels, PlvJpegImage* image, std::string* error)
{
    if (!image) return false;
    if (!data || length == 0) {
        if (error) *error = "the file holds no image data";
        return false;
    }
    jpeg_decompress_struct info;
    CErrorManager errors;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = LeaveCoder;
    errors.base.output_message = QuietMessage;
    // Declared before the jump point, so that a jump back leaves them to their destructors.
    PlvJpegImage made;
    std::vector<BYTE> line;
    if (setjmp(errors.back)) {
        if (error) *error = errors.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    (void)jpeg_read_header(&info, TRUE);
    // Checked on the header alone, before the pixel buffers are allocated.
    if (static_cast<ULONGLONG>(info.image_width) * info.image_height > maxPixels) {
        if (error) *error = "the image has more pixels than a page can hold";
        jpeg_destroy_decompress(&info);
        return false;
    }
    // CMYK data stays CMYK in the library; every other kind is turned into red, green, blue.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Set after the header, whose reading fills in a default, and before jpeg_start_decompress,
    // which fixes the conversion.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    made.width = info.output_width;
    made.height = info.output_height;
    const size_t components = static_cast<size_t>(info.output_components);
    try {
        line.resize(static_cast<size_t>(made.width) * components);
        made.rgb.resize(static_cast<size_t>(made.width) * made.height * 3);
    } catch (const std::bad_alloc&) {
        if (error) *error = "not enough memory for the image";
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const size_t row = info.output_scanline;
        JSAMPROW rows[1] = {line.data()};
        (void)jpeg_read_scanlines(&info, rows, 1);
        BYTE* out = made.rgb.data() + row * made.width * 3;
        for (DWORD x = 0; x < made.width; ++x) {
            const BYTE* p = line.data() + x * components;
            // Inverted inks are amounts of light, so each colour is scaled by black: 200 with a
            // black of 128 gives 200 * 128 / 255 = 100, and 255 with 255 stays 255.
            if (cmyk) {
                // Four-ink JPEG files store their inks inverted, which the library passes on as read.
                for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<BYTE>(p[c] * p[3] / 255);
            } else {
                std::memcpy(out + x * 3, p, 3);
            }
        }
    }
    // The caller's image is replaced only once this has succeeded; a failure leaves it as it was.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    *image = std::move(made);
    return true;
}
