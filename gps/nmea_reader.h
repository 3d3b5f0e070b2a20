// The poll step: one read of the GPS port and the framing, checksum and hand-off of one
// complete NMEA sentence in it: its first GGA sentence that passes, else its first sentence.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kReceiveBlockSize = 200;

// FrameSentence's result when the block's first "$" is its last byte: the poll ends there.
constexpr int32_t kFrameStartAtEnd = -1;

// Reads one block from `portHandle` and handles the frame FrameSentence cuts from it; a poll
// whose purge or read the person cut short (ERROR_OPERATION_ABORTED) changes nothing. Returns 0.
int PollGps();

// The poll's first step once its read is done: clears fixValid, receiveBlock, sentenceText and
// nmeaText.
void ClearPollState();

// The poll's steps after a successful read: frames receiveBlock into sentenceText, checks it,
// keeps it in nmeaText and decodes a GGA sentence.
void DecodeReceiveBlock();

// Copies the poll's frame of `block` into `sentence`: the first complete sentence that passes
// its checksum and is a GGA sentence, else the first complete sentence; from its "$" up to its
// two checksum characters, without CR LF, zero-terminated. A sentence ends at the first CR LF
// that has a "*" three places before it; a block without "$" is framed from its first byte.
// Returns the frame's length (0 when the first sentence has no end in the block) or
// kFrameStartAtEnd.
int32_t FrameSentence(const BYTE (&block)[kReceiveBlockSize], char (&sentence)[kReceiveBlockSize]);

// 1 when the two characters after the frame's first "*" (past its first character) are the
// XOR of the characters between the first character and that "*", as two uppercase hex
// digits; else 0. An empty frame fails.
int32_t ChecksumMatches(const char* frame, int32_t length);

// 1 when the frame contains the identifier of a GGA sentence of any satellite system
// ("$GPGGA", "$GNGGA", "$GLGGA", "$GAGGA", "$GBGGA", "$GQGGA") anywhere; else 0.
int32_t IsGgaSentence(const char* frame, int32_t length);
