/*
 * The "image" extension. new stores an Image in the shared resource table, owned by the caller's
 * webview and document, and replies with its id. rgba and size look an image up by id and reply
 * with its bytes or its dimensions. from_bytes and from_path fail every call with
 * kImageDecodingUnsupported. The pixels for new come either as a byte list or as the id of an
 * existing image whose bytes are copied.
 */
#include "modules/image_module.hpp"

#include <variant>
#include <vector>

#include "modules/image.hpp"
#include "modules/module_command.hpp"
#include "modules/resource_table.hpp"
#include "shell/application.hpp"

namespace velomarch::modules {
namespace {

// `rgba` of image|new: the pixels themselves, or the resource id of an image to copy them from.
using PixelSource = std::variant<std::vector<std::uint8_t>, ResourceId>;

struct PixelSourceArg {
  // Picks the reading by JSON type: an array is read as bytes and a number as a resource id; any
  // other type fails.
  Result<PixelSource> operator()(const json::value& v) const {
    if (v.is_array()) {
      auto bytes = ArgConverter<std::vector<std::uint8_t>>{}(v);
      if (!bytes) return Error{bytes.error()};
      return PixelSource(std::move(*bytes));
    }
    if (v.is_number()) {
      auto rid = ArgConverter<ResourceId>{}(v);
      if (!rid) return Error{rid.error()};
      return PixelSource(*rid);
    }
    return Error{invalid_type(v, "a byte list or an image resource id")};
  }
};

json::value size_json(const Image& image) { return json::object{{"width", image.width()}, {"height", image.height()}}; }

class ImageModule final : public shell::CommandExtension {
 public:
  explicit ImageModule(std::shared_ptr<ResourceTable> table) : CommandExtension("image"), table_(std::move(table)) {
    add_command("new", [this](shell::Invocation&& call) { make(call); });
    add_command("from_bytes", [](shell::Invocation&& call) { std::move(call.reply).fail(kImageDecodingUnsupported); });
    add_command("from_path", [](shell::Invocation&& call) { std::move(call.reply).fail(kImageDecodingUnsupported); });
    add_command("rgba", [this](shell::Invocation&& call) {
      with_image(call, [&](const Image& image) {
        // Each byte becomes one JSON number, so a 1024x1024 image replies with 4,194,304 numbers.
        json::array bytes(image.rgba().begin(), image.rgba().end());
        reply_value(call, bytes);
      });
    });
    add_command("size", [this](shell::Invocation&& call) {
      with_image(call, [&](const Image& image) { reply_value(call, size_json(image)); });
    });
  }

 private:
  void make(shell::Invocation& call) {
    auto source = arg<PixelSource>(call, "rgba", PixelSourceArg{});
    if (failed(call, source)) return;
    auto width = arg<std::uint32_t>(call, "width");
    if (failed(call, width)) return;
    auto height = arg<std::uint32_t>(call, "height");
    if (failed(call, height)) return;
    // The side limit is checked before any pixels are fetched or copied.
    if (*width > kMaxImageSide || *height > kMaxImageSide)
      return std::move(call.reply)
          .fail("an image may be at most " + std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide) +
                " pixels");

    std::vector<std::uint8_t> pixels;
    if (auto* rid = std::get_if<ResourceId>(&*source)) {
      auto other = table_->get<Image>(*rid);
      if (!other) return std::move(call.reply).fail(other.error());
      // Copies the source image's bytes; the source stays in the table unchanged.
      pixels = other.value()->rgba();
    } else {
      pixels = std::move(std::get<std::vector<std::uint8_t>>(*source));
    }
    // The size check covers both sources. Copying a 2x2 image into a 1x4 request passes, since
    // both need 16 bytes.
    auto image = Image::create(std::move(pixels), *width, *height);
    if (!image) return std::move(call.reply).fail(image.error());
    // Owned by the calling webview and document, so the resource table's document observer
    // releases it once that webview shows a later document.
    auto rid = table_->add(ResourceOwner{call.webview_label, call.document}, std::move(image).value());
    // Adding to the table can also fail; that error goes back to the page unchanged.
    if (!rid) return std::move(call.reply).fail(rid.error());
    reply_value(call, rid.value());
  }

  template <class Use>
  void with_image(shell::Invocation& call, Use use) {
    // On a bad or unknown rid, with_image replies with the error itself. use runs only with a
    // found image and must send the reply.
    auto rid = arg<ResourceId>(call, "rid");
    if (failed(call, rid)) return;
    auto image = table_->get<Image>(*rid);
    if (!image) return std::move(call.reply).fail(image.error());
    use(*image.value());
  }

  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<shell::Extension> make_image_module(std::shared_ptr<ResourceTable> table) {
  return std::make_unique<ImageModule>(std::move(table));
}

}  // namespace velomarch::modules
