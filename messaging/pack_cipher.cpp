/*
 * Checks the flags and the key, then runs AES over one buffer with a cipher keyed for that call
 * alone. Callers first pass a null output to learn the padded length, then call again with that
 * much room.
 */
#include "messaging/pack_cipher.h"

#include "messaging/rijndael.h"
#include "messaging/transform_flags.h"

BOOL CPackCipher::Process(const BYTE* key, int key_bits, const BYTE* input, UINT input_length,
                          BYTE* output, UINT* output_length, DWORD flags) {
  if (!(flags & OZL_CIPHER_AES) || !(flags & (OZL_DO_ENCODE | OZL_DO_DECODE))) return FALSE;
  if (!key || (key_bits != 128 && key_bits != 192 && key_bits != 256)) return FALSE;
  // A length query needs no key schedule: callers ask before every message.
  if (!output) {
    if (output_length) *output_length = CRijndael::CipherLength(input_length);
    return TRUE;
  }
  if (!input && input_length) return FALSE;
  CRijndael cipher;
  if (!cipher.MakeKey(key, key_bits)) return FALSE;
  if (flags & OZL_DO_ENCODE) {
    cipher.EncryptBuffer(input, input_length, output, output_length);
  } else {
    // The length set here is not the plain length; CPackTransform cuts the result by its step
    // head.
    cipher.DecryptBuffer(input, input_length, output, output_length);
  }
  return TRUE;
}
