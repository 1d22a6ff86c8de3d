#!/usr/bin/env python3
"""Shows that the floors' unity batches compile to the same code as their
files compiled one by one.

A file that joins a batch shares its translation unit with the files before
it: a helper of theirs with its name, a "using namespace" or a macro they
leave behind can take its calls without any error.  Such a change shows in
the code: a function that calls another helper, or computes something else.
So every function of every batch object is compared, instruction by
instruction and call by call, with the same function in the object of the
file that defines it.

Both build trees are configured the same way but for KV_UNITY, without
optimising (so that no call is inlined away) and with a section a function:

  cmake -S . -B build/one -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_UNITY=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -ffunction-sections -fdata-sections"
  cmake -S . -B build/batch -G Ninja ... -DKV_UNITY=ON (the same flags)
  ninja -C build/one kv_runtime ... kv_shell; ninja -C build/batch (the same)
  python3 scripts/unity_same_code.py build/batch build/one

It prints each function that differs or is found on one side only, and
exits 1 when there is one; each is then read by hand (objdump -dr -C of both
objects).  Two differences are sound: a path that only runs the destructors
when an exception passes may be missing in the batch, where GCC has compiled
a callee defined earlier in the batch and knows that it cannot throw; and a
variable that another file of the batch defines is reached directly rather
than through the global offset table.
"""
import glob
import os
import re
import subprocess
import sys

# Labels, string literals and data of the object itself are numbered per
# translation unit: where they point is the same, their names are not.
LOCAL = re.compile(r'(\.LC\d+|\.L\w+|\.rodata[\w.]*|\.data[\w.]*|\.bss[\w.]*|\.text[\w.]*)([+-]0x[0-9a-f]+)?')


def functions(obj):
    """The object's functions: name -> its instructions and relocations."""
    out = subprocess.run(['objdump', '-dr', '--no-show-raw-insn', '--no-addresses', obj],
                         capture_output=True, text=True, check=True).stdout
    found, name, body = {}, None, []
    for line in out.splitlines():
        m = re.match(r'^<(.+)>:$', line)
        if m:
            if name:
                found[name] = '\n'.join(body)
            name, body = m.group(1), []
            continue
        line = line.strip()
        if name is None or not line or line.startswith('Disassembly of section'):
            continue
        body.append(LOCAL.sub('LOCAL', re.sub(r'<[^>]*>', '', line)))
    if name:
        found[name] = '\n'.join(body)
    return found


def skipped(name):
    """The standard library's templates and inline functions (a batch may
    emit a constructor as an alias where a file emits it whole), and the
    functions that run the file-scope initialisers (one a batch)."""
    return (name.startswith(('_GLOBAL__sub_I_', '_ZNSt', '_ZSt', '_ZNKSt', '_ZNSa', '_ZNKSa',
                             '_ZN9__gnu_cxx', '_ZNK9__gnu_cxx'))
            or '__static_initialization_and_destruction' in name)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: unity_same_code.py BATCH_BUILD_DIR ONE_BY_ONE_BUILD_DIR')
    batch_dir, one_dir = (os.path.abspath(d) for d in sys.argv[1:])
    differences = checked = 0
    for unity in sorted(glob.glob(batch_dir + '/src/CMakeFiles/*/Unity/unity_*_cxx.cxx')):
        target = unity.split('/CMakeFiles/')[1].split('/')[0]
        in_batch = functions(unity + '.o')
        alone = {}
        for source in re.findall(r'#include "([^"]+)"', open(unity).read()):
            # A generated source lives in the build tree, the others in src/.
            if source.startswith(batch_dir + '/'):
                rel = os.path.relpath(source, batch_dir + '/src')
            else:
                rel = source.split('/src/', 1)[1]
            obj = one_dir + '/src/CMakeFiles/' + target + '/' + rel + '.o'
            for name, code in functions(obj).items():
                alone.setdefault(name, code)
        batch_name = os.path.basename(unity)
        for name, code in in_batch.items():
            if skipped(name):
                continue
            checked += 1
            if name not in alone:
                print('only in the batch', batch_name, name)
                differences += 1
            elif alone[name] != code:
                print('differs', batch_name, name)
                differences += 1
        for name in alone:
            if not skipped(name) and name not in in_batch:
                print('only alone', batch_name, name)
                differences += 1
    print('functions compared:', checked, 'differences:', differences)
    return 1 if differences else 0


if __name__ == '__main__':
    sys.exit(main())
