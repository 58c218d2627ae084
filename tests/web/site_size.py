"""The site the browser downloads stays small: under 1 MB as it lies and
under 250 KB gzipped at level 9. Prints each file."""
import gzip
import pathlib
import sys

RAW_LIMIT = 1_000_000
GZIP_LIMIT = 250_000

site = pathlib.Path(sys.argv[1])
files = sorted(p for p in site.iterdir() if p.is_file())
if not any(p.name == "yuletrain.wasm" for p in files):
    sys.exit(f"{site} holds no yuletrain.wasm")
raw = packed = 0
for path in files:
    data = path.read_bytes()
    size = len(gzip.compress(data, compresslevel=9))
    print(f"{path.name:20} {len(data):9} {size:9}")
    raw += len(data)
    packed += size
print(f"{'total':20} {raw:9} {packed:9}")
if raw >= RAW_LIMIT or packed >= GZIP_LIMIT:
    sys.exit(f"the site is {raw} bytes ({packed} gzipped): over {RAW_LIMIT} ({GZIP_LIMIT})")
