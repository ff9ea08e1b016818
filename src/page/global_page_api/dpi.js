  // ---- dpi

  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical';
      this.width = width;
      this.height = height;
    }
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical';
      this.width = width;
      this.height = height;
    }
    toPhysical() {
      return this;
    }
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical';
      this.x = x;
      this.y = y;
    }
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical';
      this.x = x;
      this.y = y;
    }
    toPhysical() {
      return this;
    }
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  // Either kind, tagged, as the native side reads a size or position that may be logical.
  class Size {
    constructor(size) {
      this.size = size;
    }
    toLogical(scaleFactor) {
      return this.size.toLogical(scaleFactor);
    }
    toPhysical(scaleFactor) {
      return this.size.toPhysical(scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { [this.size.type]: { width: this.size.width, height: this.size.height } };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  class Position {
    constructor(position) {
      this.position = position;
    }
    toLogical(scaleFactor) {
      return this.position.toLogical(scaleFactor);
    }
    toPhysical(scaleFactor) {
      return this.position.toPhysical(scaleFactor);
    }
    [SERIALIZE_TO_IPC_FN]() {
      return { [this.position.type]: { x: this.position.x, y: this.position.y } };
    }
    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  const asSize = (size) => (size instanceof Size ? size : new Size(size));
  const asPosition = (position) => (position instanceof Position ? position : new Position(position));
  const physicalSize = (s) => new PhysicalSize(s.width, s.height);
  const physicalPosition = (p) => new PhysicalPosition(p.x, p.y);

  const dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position });

