// The pixel loops' processor-specific paths, spelled once for every
// compiler this code base is built with (GCC for the product, clang for the
// fuzz targets), and whether the hand-written ones run.
//
// Two kinds of path:
// - QUORIN_CLONED_LOOP: the compiler builds the loop for the baseline,
//   AVX2-class (x86-64-v3) and AVX-512-class (x86-64-v4) processors, and
//   the loader picks the copy the processor runs.
// - QUORIN_WIDE / QUORIN_WIDE_INLINE: a hand-written AVX-512 path, taken
//   only when `pix::wideVectors()` says so; its scalar twin stays the
//   reference the kernel tests compare it with.
//
// QUORIN_SIMD=scalar in the environment (read once, at the first question)
// turns the hand-written paths off, so a test run can take the scalar path
// on a processor that has the wide one; QUORIN_SIMD=native (or nothing)
// takes what the processor runs. The compiler's clones always follow the
// processor.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORIN_HAS_WIDE_VECTORS 1
// GCC and clang both take a micro-architecture level as a target; only the
// run-time test differs (see wideVectors()).
#define QUORIN_WIDE_TARGET "arch=x86-64-v4"
#if defined(__clang__)
// Clang's flatten inlines a wide path into its baseline caller, whose back
// end then cannot lower the 512-bit operations ("Do not know how to split
// the result of this operator"): a wide path is a call of its own there.
#define QUORIN_WIDE __attribute__((target(QUORIN_WIDE_TARGET), noinline))
#else
#define QUORIN_WIDE __attribute__((target(QUORIN_WIDE_TARGET)))
#endif
#define QUORIN_WIDE_INLINE __attribute__((target(QUORIN_WIDE_TARGET), always_inline)) inline
#endif
// Clones are GCC's alone: clang's cannot be flattened (which puts each
// loop's callees into every copy) nor have their address taken as a plain
// function, and the loops need both. A clang build (the fuzz targets) runs
// the baseline copy. So does a ThreadSanitizer build: the loader picks a
// clone by calling its resolver before the sanitizer's runtime is up, and
// the instrumented resolver crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define QUORIN_CLONED_LOOP __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define QUORIN_CLONED_LOOP
#endif

namespace pix {

// The processor runs AVX-512-class (x86-64-v4) code and QUORIN_SIMD does
// not ask for the scalar paths. Always false where no wide path is built.
bool wideVectors();

// What QUORIN_SIMD says: "scalar" turns the wide paths off; anything else
// (or nothing) leaves them to the processor. For tests and benches that
// print which paths ran.
bool scalarRequested();

}  // namespace pix
