  // ---- image

  class Image extends Resource {
    static async new(rgba, width, height) {
      // The pixels, or an image (or its resource id) to copy them from.
      return new Image(await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height }));
    }
    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: imageBytes(bytes) }));
    }
    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }));
    }
    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
    }
    size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  function imageBytes(bytes) {
    if (bytes instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(bytes));
    }
    if (ArrayBuffer.isView(bytes)) {
      return Array.from(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
    }
    return bytes;
  }

  // An image argument: null, a resource id, an Image, or bytes.
  function transformImage(image) {
    if (image === null || image === undefined) {
      return null;
    }
    if (image instanceof Image) {
      return image.rid;
    }
    return imageBytes(image);
  }

  const image = Object.freeze({ Image, transformImage });

