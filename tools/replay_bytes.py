"""A replay file's bytes, for tests and benches that make or damage them
(the format: docs/replays.md)."""


def frames_of(data):
    """The frame count a replay's header states."""
    n = data[6]
    return int.from_bytes(data[7 + n + 4:7 + n + 8], "little")


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def with_sum(body):
    """A replay whose bytes before the sum are `body`, summed again."""
    return body + fnv1a(body).to_bytes(4, "little")


def varint(n):
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 0x7F else 0))
        n >>= 7
        if not out[-1] & 0x80:
            return bytes(out)


def long_replay(seed, frames):
    """A well-formed replay of `frames` frames with the cursor at rest."""
    runs = varint(frames * 4) + varint(0) + varint(0)
    version = b"1.0.0"
    body = (b"YTRP" + (1).to_bytes(2, "little") + bytes([len(version)]) + version
            + seed.to_bytes(4, "little") + frames.to_bytes(4, "little") + (0).to_bytes(4, "little")
            + len(runs).to_bytes(4, "little") + runs + bytes(4 * (frames // 61)))
    return with_sum(body)
