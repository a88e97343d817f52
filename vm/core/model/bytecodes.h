// The bytecode table: every opcode of the class file (0 to 201) and of the
// VM's own (202 to 255) in one list, with its name, its length and its
// length after `wide`, and the interpreter handler that runs it.
//
// Everything else is generated from the list: the `Opcode` enum, the
// length table, the name table of dumps and traces, and the interpreter's
// dispatch fill. A length of 0 means a variable length (tableswitch,
// lookupswitch, wide); 255 means the
// opcode may not occur (jsr, ret, jsr_w, 186) or may not follow `wide`.
// Both are error markers, never step sizes: a caller that walks code stops
// on them. The load-time preparation refuses code that contains them, so
// prepared code never yields them.
//
// 241 to 250 are loads and constant pushes fused with the instructions
// that follow them (superinstructions.h): each keeps its load's or push's
// length and operand, the instructions after it stay in place, and
// everything that walks code reads it as that load or push.
//
// Handlers, the decoder and the visitors rely on the order of some groups
// (the loads and stores by type, the arithmetic block, the conditions, the
// fast field forms by basic type); the static_asserts at the end pin them.
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

// X(enum name, name, code, length, wide length, interpreter handler); the
// rows stand in code order, 0 to 255.
#define VS_BYTECODE_TABLE(X) \
  X(kOpNop,                            "nop",                                 0,   1, 255, op_nop) \
  X(kOpAconstNull,                     "aconst_null",                         1,   1, 255, op_aconst_null) \
  X(kOpIconstM1,                       "iconst_m1",                           2,   1, 255, op_iconst) \
  X(kOpIconst0,                        "iconst_0",                            3,   1, 255, op_iconst) \
  X(kOpIconst1,                        "iconst_1",                            4,   1, 255, op_iconst) \
  X(kOpIconst2,                        "iconst_2",                            5,   1, 255, op_iconst) \
  X(kOpIconst3,                        "iconst_3",                            6,   1, 255, op_iconst) \
  X(kOpIconst4,                        "iconst_4",                            7,   1, 255, op_iconst) \
  X(kOpIconst5,                        "iconst_5",                            8,   1, 255, op_iconst) \
  X(kOpLconst0,                        "lconst_0",                            9,   1, 255, op_lconst) \
  X(kOpLconst1,                        "lconst_1",                           10,   1, 255, op_lconst) \
  X(kOpFconst0,                        "fconst_0",                           11,   1, 255, op_fconst) \
  X(kOpFconst1,                        "fconst_1",                           12,   1, 255, op_fconst) \
  X(kOpFconst2,                        "fconst_2",                           13,   1, 255, op_fconst) \
  X(kOpDconst0,                        "dconst_0",                           14,   1, 255, op_dconst) \
  X(kOpDconst1,                        "dconst_1",                           15,   1, 255, op_dconst) \
  X(kOpBipush,                         "bipush",                             16,   2, 255, op_bipush) \
  X(kOpSipush,                         "sipush",                             17,   3, 255, op_sipush) \
  X(kOpLdc,                            "ldc",                                18,   2, 255, op_ldc_slow) \
  X(kOpLdcW,                           "ldc_w",                              19,   3, 255, op_ldc_slow) \
  X(kOpLdc2W,                          "ldc2_w",                             20,   3, 255, op_ldc2_w_slow) \
  X(kOpIload,                          "iload",                              21,   2,   4, op_iload) \
  X(kOpLload,                          "lload",                              22,   2,   4, op_lload) \
  X(kOpFload,                          "fload",                              23,   2,   4, op_iload) \
  X(kOpDload,                          "dload",                              24,   2,   4, op_lload) \
  X(kOpAload,                          "aload",                              25,   2,   4, op_iload) \
  X(kOpIload0,                         "iload_0",                            26,   1, 255, op_iload_0) \
  X(kOpIload1,                         "iload_1",                            27,   1, 255, op_iload_1) \
  X(kOpIload2,                         "iload_2",                            28,   1, 255, op_iload_2) \
  X(kOpIload3,                         "iload_3",                            29,   1, 255, op_iload_3) \
  X(kOpLload0,                         "lload_0",                            30,   1, 255, op_lload_0) \
  X(kOpLload1,                         "lload_1",                            31,   1, 255, op_lload_1) \
  X(kOpLload2,                         "lload_2",                            32,   1, 255, op_lload_2) \
  X(kOpLload3,                         "lload_3",                            33,   1, 255, op_lload_3) \
  X(kOpFload0,                         "fload_0",                            34,   1, 255, op_iload_0) \
  X(kOpFload1,                         "fload_1",                            35,   1, 255, op_iload_1) \
  X(kOpFload2,                         "fload_2",                            36,   1, 255, op_iload_2) \
  X(kOpFload3,                         "fload_3",                            37,   1, 255, op_iload_3) \
  X(kOpDload0,                         "dload_0",                            38,   1, 255, op_lload_0) \
  X(kOpDload1,                         "dload_1",                            39,   1, 255, op_lload_1) \
  X(kOpDload2,                         "dload_2",                            40,   1, 255, op_lload_2) \
  X(kOpDload3,                         "dload_3",                            41,   1, 255, op_lload_3) \
  X(kOpAload0,                         "aload_0",                            42,   1, 255, op_iload_0) \
  X(kOpAload1,                         "aload_1",                            43,   1, 255, op_iload_1) \
  X(kOpAload2,                         "aload_2",                            44,   1, 255, op_iload_2) \
  X(kOpAload3,                         "aload_3",                            45,   1, 255, op_iload_3) \
  X(kOpIaload,                         "iaload",                             46,   1, 255, op_iaload) \
  X(kOpLaload,                         "laload",                             47,   1, 255, op_laload) \
  X(kOpFaload,                         "faload",                             48,   1, 255, op_iaload) \
  X(kOpDaload,                         "daload",                             49,   1, 255, op_laload) \
  X(kOpAaload,                         "aaload",                             50,   1, 255, op_iaload) \
  X(kOpBaload,                         "baload",                             51,   1, 255, op_baload) \
  X(kOpCaload,                         "caload",                             52,   1, 255, op_caload) \
  X(kOpSaload,                         "saload",                             53,   1, 255, op_saload) \
  X(kOpIstore,                         "istore",                             54,   2,   4, op_istore) \
  X(kOpLstore,                         "lstore",                             55,   2,   4, op_lstore) \
  X(kOpFstore,                         "fstore",                             56,   2,   4, op_istore) \
  X(kOpDstore,                         "dstore",                             57,   2,   4, op_lstore) \
  X(kOpAstore,                         "astore",                             58,   2,   4, op_istore) \
  X(kOpIstore0,                        "istore_0",                           59,   1, 255, op_istore_0) \
  X(kOpIstore1,                        "istore_1",                           60,   1, 255, op_istore_1) \
  X(kOpIstore2,                        "istore_2",                           61,   1, 255, op_istore_2) \
  X(kOpIstore3,                        "istore_3",                           62,   1, 255, op_istore_3) \
  X(kOpLstore0,                        "lstore_0",                           63,   1, 255, op_lstore_0) \
  X(kOpLstore1,                        "lstore_1",                           64,   1, 255, op_lstore_1) \
  X(kOpLstore2,                        "lstore_2",                           65,   1, 255, op_lstore_2) \
  X(kOpLstore3,                        "lstore_3",                           66,   1, 255, op_lstore_3) \
  X(kOpFstore0,                        "fstore_0",                           67,   1, 255, op_istore_0) \
  X(kOpFstore1,                        "fstore_1",                           68,   1, 255, op_istore_1) \
  X(kOpFstore2,                        "fstore_2",                           69,   1, 255, op_istore_2) \
  X(kOpFstore3,                        "fstore_3",                           70,   1, 255, op_istore_3) \
  X(kOpDstore0,                        "dstore_0",                           71,   1, 255, op_lstore_0) \
  X(kOpDstore1,                        "dstore_1",                           72,   1, 255, op_lstore_1) \
  X(kOpDstore2,                        "dstore_2",                           73,   1, 255, op_lstore_2) \
  X(kOpDstore3,                        "dstore_3",                           74,   1, 255, op_lstore_3) \
  X(kOpAstore0,                        "astore_0",                           75,   1, 255, op_istore_0) \
  X(kOpAstore1,                        "astore_1",                           76,   1, 255, op_istore_1) \
  X(kOpAstore2,                        "astore_2",                           77,   1, 255, op_istore_2) \
  X(kOpAstore3,                        "astore_3",                           78,   1, 255, op_istore_3) \
  X(kOpIastore,                        "iastore",                            79,   1, 255, op_iastore) \
  X(kOpLastore,                        "lastore",                            80,   1, 255, op_lastore) \
  X(kOpFastore,                        "fastore",                            81,   1, 255, op_iastore) \
  X(kOpDastore,                        "dastore",                            82,   1, 255, op_lastore) \
  X(kOpAastore,                        "aastore",                            83,   1, 255, op_aastore) \
  X(kOpBastore,                        "bastore",                            84,   1, 255, op_bastore) \
  X(kOpCastore,                        "castore",                            85,   1, 255, op_castore) \
  X(kOpSastore,                        "sastore",                            86,   1, 255, op_castore) \
  X(kOpPop,                            "pop",                                87,   1, 255, op_pop) \
  X(kOpPop2,                           "pop2",                               88,   1, 255, op_pop2) \
  X(kOpDup,                            "dup",                                89,   1, 255, op_dup) \
  X(kOpDupX1,                          "dup_x1",                             90,   1, 255, op_dup_x1) \
  X(kOpDupX2,                          "dup_x2",                             91,   1, 255, op_dup_x2) \
  X(kOpDup2,                           "dup2",                               92,   1, 255, op_dup2) \
  X(kOpDup2X1,                         "dup2_x1",                            93,   1, 255, op_dup2_x1) \
  X(kOpDup2X2,                         "dup2_x2",                            94,   1, 255, op_dup2_x2) \
  X(kOpSwap,                           "swap",                               95,   1, 255, op_swap) \
  X(kOpIadd,                           "iadd",                               96,   1, 255, op_iadd) \
  X(kOpLadd,                           "ladd",                               97,   1, 255, op_ladd) \
  X(kOpFadd,                           "fadd",                               98,   1, 255, op_fadd) \
  X(kOpDadd,                           "dadd",                               99,   1, 255, op_dadd) \
  X(kOpIsub,                           "isub",                              100,   1, 255, op_isub) \
  X(kOpLsub,                           "lsub",                              101,   1, 255, op_lsub) \
  X(kOpFsub,                           "fsub",                              102,   1, 255, op_fsub) \
  X(kOpDsub,                           "dsub",                              103,   1, 255, op_dsub) \
  X(kOpImul,                           "imul",                              104,   1, 255, op_imul) \
  X(kOpLmul,                           "lmul",                              105,   1, 255, op_lmul) \
  X(kOpFmul,                           "fmul",                              106,   1, 255, op_fmul) \
  X(kOpDmul,                           "dmul",                              107,   1, 255, op_dmul) \
  X(kOpIdiv,                           "idiv",                              108,   1, 255, op_idiv) \
  X(kOpLdiv,                           "ldiv",                              109,   1, 255, op_ldiv) \
  X(kOpFdiv,                           "fdiv",                              110,   1, 255, op_fdiv) \
  X(kOpDdiv,                           "ddiv",                              111,   1, 255, op_ddiv) \
  X(kOpIrem,                           "irem",                              112,   1, 255, op_irem) \
  X(kOpLrem,                           "lrem",                              113,   1, 255, op_lrem) \
  X(kOpFrem,                           "frem",                              114,   1, 255, op_frem) \
  X(kOpDrem,                           "drem",                              115,   1, 255, op_drem) \
  X(kOpIneg,                           "ineg",                              116,   1, 255, op_ineg) \
  X(kOpLneg,                           "lneg",                              117,   1, 255, op_lneg) \
  X(kOpFneg,                           "fneg",                              118,   1, 255, op_fneg) \
  X(kOpDneg,                           "dneg",                              119,   1, 255, op_dneg) \
  X(kOpIshl,                           "ishl",                              120,   1, 255, op_ishl) \
  X(kOpLshl,                           "lshl",                              121,   1, 255, op_lshl) \
  X(kOpIshr,                           "ishr",                              122,   1, 255, op_ishr) \
  X(kOpLshr,                           "lshr",                              123,   1, 255, op_lshr) \
  X(kOpIushr,                          "iushr",                             124,   1, 255, op_iushr) \
  X(kOpLushr,                          "lushr",                             125,   1, 255, op_lushr) \
  X(kOpIand,                           "iand",                              126,   1, 255, op_iand) \
  X(kOpLand,                           "land",                              127,   1, 255, op_land) \
  X(kOpIor,                            "ior",                               128,   1, 255, op_ior) \
  X(kOpLor,                            "lor",                               129,   1, 255, op_lor) \
  X(kOpIxor,                           "ixor",                              130,   1, 255, op_ixor) \
  X(kOpLxor,                           "lxor",                              131,   1, 255, op_lxor) \
  X(kOpIinc,                           "iinc",                              132,   3,   6, op_iinc) \
  X(kOpI2l,                            "i2l",                               133,   1, 255, op_i2l) \
  X(kOpI2f,                            "i2f",                               134,   1, 255, op_i2f) \
  X(kOpI2d,                            "i2d",                               135,   1, 255, op_i2d) \
  X(kOpL2i,                            "l2i",                               136,   1, 255, op_l2i) \
  X(kOpL2f,                            "l2f",                               137,   1, 255, op_l2f) \
  X(kOpL2d,                            "l2d",                               138,   1, 255, op_l2d) \
  X(kOpF2i,                            "f2i",                               139,   1, 255, op_f2i) \
  X(kOpF2l,                            "f2l",                               140,   1, 255, op_f2l) \
  X(kOpF2d,                            "f2d",                               141,   1, 255, op_f2d) \
  X(kOpD2i,                            "d2i",                               142,   1, 255, op_d2i) \
  X(kOpD2l,                            "d2l",                               143,   1, 255, op_d2l) \
  X(kOpD2f,                            "d2f",                               144,   1, 255, op_d2f) \
  X(kOpI2b,                            "i2b",                               145,   1, 255, op_i2b) \
  X(kOpI2c,                            "i2c",                               146,   1, 255, op_i2c) \
  X(kOpI2s,                            "i2s",                               147,   1, 255, op_i2s) \
  X(kOpLcmp,                           "lcmp",                              148,   1, 255, op_lcmp) \
  X(kOpFcmpl,                          "fcmpl",                             149,   1, 255, op_fcmpl) \
  X(kOpFcmpg,                          "fcmpg",                             150,   1, 255, op_fcmpg) \
  X(kOpDcmpl,                          "dcmpl",                             151,   1, 255, op_dcmpl) \
  X(kOpDcmpg,                          "dcmpg",                             152,   1, 255, op_dcmpg) \
  X(kOpIfeq,                           "ifeq",                              153,   3, 255, op_ifeq) \
  X(kOpIfne,                           "ifne",                              154,   3, 255, op_ifne) \
  X(kOpIflt,                           "iflt",                              155,   3, 255, op_iflt) \
  X(kOpIfge,                           "ifge",                              156,   3, 255, op_ifge) \
  X(kOpIfgt,                           "ifgt",                              157,   3, 255, op_ifgt) \
  X(kOpIfle,                           "ifle",                              158,   3, 255, op_ifle) \
  X(kOpIfIcmpeq,                       "if_icmpeq",                         159,   3, 255, op_if_icmpeq) \
  X(kOpIfIcmpne,                       "if_icmpne",                         160,   3, 255, op_if_icmpne) \
  X(kOpIfIcmplt,                       "if_icmplt",                         161,   3, 255, op_if_icmplt) \
  X(kOpIfIcmpge,                       "if_icmpge",                         162,   3, 255, op_if_icmpge) \
  X(kOpIfIcmpgt,                       "if_icmpgt",                         163,   3, 255, op_if_icmpgt) \
  X(kOpIfIcmple,                       "if_icmple",                         164,   3, 255, op_if_icmple) \
  X(kOpIfAcmpeq,                       "if_acmpeq",                         165,   3, 255, op_if_acmpeq) \
  X(kOpIfAcmpne,                       "if_acmpne",                         166,   3, 255, op_if_acmpne) \
  X(kOpGoto,                           "goto",                              167,   3, 255, op_goto) \
  X(kOpJsr,                            "jsr",                               168, 255, 255, op_unimplemented) \
  X(kOpRet,                            "ret",                               169, 255,   4, op_unimplemented) \
  X(kOpTableswitch,                    "tableswitch",                       170,   0, 255, op_tableswitch) \
  X(kOpLookupswitch,                   "lookupswitch",                      171,   0, 255, op_lookupswitch) \
  X(kOpIreturn,                        "ireturn",                           172,   1, 255, op_return1) \
  X(kOpLreturn,                        "lreturn",                           173,   1, 255, op_return2) \
  X(kOpFreturn,                        "freturn",                           174,   1, 255, op_return1) \
  X(kOpDreturn,                        "dreturn",                           175,   1, 255, op_return2) \
  X(kOpAreturn,                        "areturn",                           176,   1, 255, op_return1) \
  X(kOpReturn,                         "return",                            177,   1, 255, op_return0) \
  X(kOpGetstatic,                      "getstatic",                         178,   3, 255, op_static_slow) \
  X(kOpPutstatic,                      "putstatic",                         179,   3, 255, op_static_slow) \
  X(kOpGetfield,                       "getfield",                          180,   3, 255, op_member_slow) \
  X(kOpPutfield,                       "putfield",                          181,   3, 255, op_member_slow) \
  X(kOpInvokevirtual,                  "invokevirtual",                     182,   3, 255, op_member_slow) \
  X(kOpInvokespecial,                  "invokespecial",                     183,   3, 255, op_member_slow) \
  X(kOpInvokestatic,                   "invokestatic",                      184,   3, 255, op_invokestatic_slow) \
  X(kOpInvokeinterface,                "invokeinterface",                   185,   5, 255, op_member_slow) \
  X(kOpUnused186,                      "unused_186",                        186, 255, 255, op_unimplemented) \
  X(kOpNew,                            "new",                               187,   3, 255, op_new_slow) \
  X(kOpNewarray,                       "newarray",                          188,   2, 255, op_newarray) \
  X(kOpAnewarray,                      "anewarray",                         189,   3, 255, op_member_slow) \
  X(kOpArraylength,                    "arraylength",                       190,   1, 255, op_arraylength) \
  X(kOpAthrow,                         "athrow",                            191,   1, 255, op_athrow) \
  X(kOpCheckcast,                      "checkcast",                         192,   3, 255, op_checkcast) \
  X(kOpInstanceof,                     "instanceof",                        193,   3, 255, op_instanceof) \
  X(kOpMonitorenter,                   "monitorenter",                      194,   1, 255, op_monitorenter) \
  X(kOpMonitorexit,                    "monitorexit",                       195,   1, 255, op_monitorexit) \
  X(kOpWide,                           "wide",                              196,   0, 255, op_wide) \
  X(kOpMultianewarray,                 "multianewarray",                    197,   4, 255, op_multianewarray) \
  X(kOpIfnull,                         "ifnull",                            198,   3, 255, op_ifnull) \
  X(kOpIfnonnull,                      "ifnonnull",                         199,   3, 255, op_ifnonnull) \
  X(kOpGotoW,                          "goto_w",                            200,   5, 255, op_goto_w) \
  X(kOpJsrW,                           "jsr_w",                             201, 255, 255, op_unimplemented) \
  X(kOpBreakpoint,                     "breakpoint",                        202,   1, 255, op_unimplemented) \
  X(kOpLdcFast,                        "ldc_fast",                          203,   2, 255, op_ldc_fast) \
  X(kOpLdcWFast,                       "ldc_w_fast",                        204,   3, 255, op_ldc_w_fast) \
  X(kOpLdc2WFast,                      "ldc2_w_fast",                       205,   3, 255, op_ldc2_w) \
  X(kOpPutstaticFast,                  "putstatic_fast",                    206,   3, 255, op_putstatic_fast) \
  X(kOpPutstatic2Fast,                 "putstatic2_fast",                   207,   3, 255, op_putstatic2_fast) \
  X(kOpPutstaticRefFast,               "putstatic_ref_fast",                208,   3, 255, op_putstatic_ref_fast) \
  X(kOpGetstaticFast,                  "getstatic_fast",                    209,   3, 255, op_getstatic_fast) \
  X(kOpGetstatic2Fast,                 "getstatic2_fast",                   210,   3, 255, op_getstatic2_fast) \
  X(kOpPutfieldByteFast,               "putfield_byte_fast",                211,   3, 255, op_putfield_byte_fast) \
  X(kOpPutfieldShortFast,              "putfield_short_fast",               212,   3, 255, op_putfield_short_fast) \
  X(kOpPutfieldIntFast,                "putfield_int_fast",                 213,   3, 255, op_putfield_word_fast) \
  X(kOpPutfieldLongFast,               "putfield_long_fast",                214,   3, 255, op_putfield_long_fast) \
  X(kOpPutfieldFloatFast,              "putfield_float_fast",               215,   3, 255, op_putfield_word_fast) \
  X(kOpPutfieldDoubleFast,             "putfield_double_fast",              216,   3, 255, op_putfield_long_fast) \
  X(kOpPutfieldRefFast,                "putfield_ref_fast",                 217,   3, 255, op_putfield_ref_fast) \
  X(kOpGetfieldByteFast,               "getfield_byte_fast",                218,   3, 255, op_getfield_byte_fast) \
  X(kOpGetfieldShortFast,              "getfield_short_fast",               219,   3, 255, op_getfield_short_fast) \
  X(kOpGetfieldIntFast,                "getfield_int_fast",                 220,   3, 255, op_getfield_word_fast) \
  X(kOpGetfieldLongFast,               "getfield_long_fast",                221,   3, 255, op_getfield_long_fast) \
  X(kOpGetfieldFloatFast,              "getfield_float_fast",               222,   3, 255, op_getfield_word_fast) \
  X(kOpGetfieldDoubleFast,             "getfield_double_fast",              223,   3, 255, op_getfield_double_fast) \
  X(kOpGetfieldRefFast,                "getfield_ref_fast",                 224,   3, 255, op_getfield_word_fast) \
  X(kOpGetfieldCharFast,               "getfield_char_fast",                225,   3, 255, op_getfield_char_fast) \
  X(kOpInvokevirtualFast,              "invokevirtual_fast",                226,   3, 255, op_invokevirtual_fast) \
  X(kOpInvokestaticFast,               "invokestatic_fast",                 227,   3, 255, op_invokestatic_fast) \
  X(kOpInvokeinterfaceFast,            "invokeinterface_fast",              228,   5, 255, op_invokeinterface_fast) \
  X(kOpInvokeNative,                   "invoke_native",                     229,   8, 255, op_invoke_native) \
  X(kOpInvokedirectFast,               "invokedirect_fast",                 230,   3, 255, op_invokedirect_fast) \
  X(kOpInvokesuperFast,                "invokesuper_fast",                  231,   3, 255, op_invokesuper_fast) \
  X(kOpNewFast,                        "new_fast",                          232,   3, 255, op_new_fast) \
  X(kOpAnewarrayFast,                  "anewarray_fast",                    233,   3, 255, op_anewarray_fast) \
  X(kOpCheckcastFast,                  "checkcast_fast",                    234,   3, 255, op_checkcast_fast) \
  X(kOpInstanceofFast,                 "instanceof_fast",                   235,   3, 255, op_instanceof_fast) \
  X(kOpGetfieldWord1IntFast,           "getfield_word1_int_fast",           236,   2, 255, op_getfield_word1) \
  X(kOpGetfieldWord1RefFast,           "getfield_word1_ref_fast",           237,   2, 255, op_getfield_word1) \
  X(kOpAload0GetfieldWord1RefFast,     "aload_0_getfield_word1_ref_fast",   238,   2, 255, op_getfield_word1) \
  X(kOpAload0GetfieldWord1IntFast,     "aload_0_getfield_word1_int_fast",   239,   2, 255, op_getfield_word1) \
  X(kOpInot,                           "inot",                              240,   1, 255, op_inot) \
  X(kOpAloadGetfield,                  "aload_getfield",                    241,   2, 255, op_aload_getfield) \
  X(kOpIloadArrayLoad,                 "iload_array_load",                  242,   2, 255, op_iload_array_load) \
  X(kOpIloadLengthBranch,              "iload_length_branch",               243,   2, 255, op_iload_length_branch) \
  X(kOpDloadArith,                     "dload_arith",                       244,   2, 255, op_dload_arith) \
  X(kOpIloadCompareBranch,             "iload_compare_branch",              245,   2, 255, op_iload_compare_branch) \
  X(kOpIloadOffsetArrayLoad,           "iload_offset_array_load",           246,   2, 255, op_iload_offset_array_load) \
  X(kOpIloadIntArith,                  "iload_int_arith",                   247,   2, 255, op_iload_int_arith) \
  X(kOpBipushIntArith,                 "bipush_int_arith",                  248,   2, 255, op_bipush_int_arith) \
  X(kOpSipushIntArith,                 "sipush_int_arith",                  249,   3, 255, op_sipush_int_arith) \
  X(kOpAloadDaloadUpdate,              "aload_daload_update",               250,   2, 255, op_aload_daload_update) \
  X(kOpUnused251,                      "unused_251",                        251,   4,   4, op_unimplemented) \
  X(kOpUnused252,                      "unused_252",                        252,   3,   3, op_unimplemented) \
  X(kOpUnused253,                      "unused_253",                        253,   3,   3, op_unimplemented) \
  X(kOpUnused254,                      "unused_254",                        254,   3,   3, op_unimplemented) \
  X(kOpUnused255,                      "unused_255",                        255,   3,   3, op_unimplemented)


// Each enumerator takes its code from the table, and the uint8_t base holds all 256 values; the
// static_asserts below add enumerators to integers, which promotes them to int, so a sum such as
// kOpIload + 1 is compared as an int and never wraps at 256.
enum Opcode : uint8_t {
#define VS_OPCODE_ENUM(id, name, code, length, wide, handler) id = code,
  VS_BYTECODE_TABLE(VS_OPCODE_ENUM)
#undef VS_OPCODE_ENUM
};
// The marker the normal and wide columns use where an opcode may not appear: jsr, jsr_w and 186
// carry it in both columns, and ret only in its normal one. In the wide column only the index-byte
// loads and stores, iinc, ret and the reserved codes 251 to 255 hold a value other than 255.
inline constexpr uint8_t kLengthNotAllowed = 255;

// The table's two lengths of an opcode.
uint8_t vsBytecodes_tableLength(uint8_t opcode);
// The wide column counts the whole wide-prefixed instruction, the wide byte included, so
// vsBytecodes_switchLength returns it unchanged for a wide opcode: wide iload is 4 bytes (wide,
// iload, a two-byte index) and wide iinc 6 (adding a two-byte constant). The normal column gives
// the unprefixed length, or one of the markers 0 and 255.
uint8_t vsBytecodes_wideLength(uint8_t opcode);
// The opcode's name ("aload_0", "invokevirtual_fast", ...).
const char* vsBytecodes_name(uint8_t opcode);

// The length of the instruction at bci of the method's code; for the
// variable-length ones, vsBytecodes_switchLength.
int32_t vsBytecodes_lengthAt(const VmRef* method, uint32_t bci);
// tableswitch: (p - bci) + 12 + 4 * (high - low + 1); lookupswitch:
// (p - bci) + 8 * (npairs + 1), with p = (bci + 4) & ~3 and the operand
// words read in machine order; wide: the wide length of the next opcode;
// anything else 0. An instruction that would run past the end of the code
// gives 0 as well.
int32_t vsBytecodes_switchLength(const VmRef* method, uint32_t bci, uint8_t opcode);

// Orders that handlers and tables rely on.
static_assert(kOpIload + 1 == kOpLload && kOpLload + 1 == kOpFload && kOpFload + 1 == kOpDload &&
              kOpDload + 1 == kOpAload);
// istore to astore take codes 54 to 58 in the same type order as iload to aload at 21 to 25. The
// distance from kOpIstore therefore names the type (0 int, 1 long, 2 float, 3 double, 4 reference)
// and equals the matching load's distance from kOpIload.
static_assert(kOpIstore + 1 == kOpLstore && kOpLstore + 1 == kOpFstore &&
              kOpFstore + 1 == kOpDstore && kOpDstore + 1 == kOpAstore);
// The one-byte loads run in groups of four per type (int, long, float, double, reference) from 26
// to 45. For a code c in that range, (c - kOpIload0) / 4 is the type and (c - kOpIload0) % 4 the
// local slot: dload_2 = 40 gives 14, so type 3 (double) and slot 2. Fixing aload_3 at 45 ends the
// run just before iaload at 46.
static_assert(kOpIload0 + 4 == kOpLload0 && kOpLload0 + 4 == kOpFload0 &&
              kOpFload0 + 4 == kOpDload0 && kOpDload0 + 4 == kOpAload0 && kOpAload3 == 45);
// The one-byte stores follow the same pattern from 59 to 78. fstore_1 = 68 is 9 past istore_0,
// which gives type 2 (float) and slot 1. astore_3 at 78 sits just before iastore at 79.
static_assert(kOpIstore0 + 4 == kOpLstore0 && kOpLstore0 + 4 == kOpFstore0 &&
              kOpFstore0 + 4 == kOpDstore0 && kOpDstore0 + 4 == kOpAstore0 && kOpAstore3 == 78);
// Array loads at 46 to 53 and array stores at 79 to 86 both list int, long, float, double,
// reference, byte, char, short. The offset from iaload or iastore names the element type in one
// order for both, and the reference form sits 4 past the int form.
static_assert(kOpIaload + 7 == kOpSaload && kOpIastore + 7 == kOpSastore &&
              kOpIaload + 4 == kOpAaload && kOpIastore + 4 == kOpAastore);
// Arithmetic: add, sub, mul, div, rem, neg for int, long, float, double;
// then shl, shr, ushr, and, or, xor for int and long.
static_assert(kOpIadd == 96 && kOpLadd == 97 && kOpFadd == 98 && kOpDadd == 99);
// Operations step by 4, and types by 1 within each step. For a code c from 96 to 119, (c -
// kOpIadd) / 4 is the operation (0 add, 1 sub, 2 mul, 3 div, 4 rem, 5 neg) and (c - kOpIadd) % 4
// the type: fmul = 106 gives 10, so operation 2 and type 2 (float). dneg at 119 closes the block,
// leaving 120 for the shifts.
static_assert(kOpIsub == kOpIadd + 4 && kOpImul == kOpIadd + 8 && kOpIdiv == kOpIadd + 12 &&
              kOpIrem == kOpIadd + 16 && kOpIneg == kOpIadd + 20 && kOpDneg == 119);
// From 120 to 131 the shift and bitwise codes alternate int and long, int on even codes and long
// on odd ones: ishl 120 and lshl 121, ishr 122 and lshr 123, iushr 124 and lushr 125, up to ixor
// 130 and lxor 131.
static_assert(kOpIshl == 120 && kOpLshl == 121 && kOpIshr == 122 && kOpIushr == 124 &&
              kOpIand == 126 && kOpIor == 128 && kOpIxor == 130 && kOpLxor == 131);

// dadd, dsub, dmul or ddiv: 99, 103, 107 and 111, the only codes whose
// distance from dadd (modulo 256) is 0, 4, 8 or 12; one test, as the
// interpreter's chains ask it at every step.
static_assert(kOpDsub == kOpDadd + 4 && kOpDmul == kOpDadd + 8 && kOpDdiv == kOpDadd + 12);
// The subtraction is cut to uint8_t, so a code below dadd wraps to a large value. The mask 0xf3
// clears only bits 2 and 3, so the result is zero exactly when the distance is 0, 4, 8 or 12. For
// example, dsub = 103 gives 4 & 0xf3 = 0, which is true. drem = 115 gives 16, which keeps bit 4,
// and isub = 100 gives 1; both are false. fadd = 98 wraps to 255, which is also false.
inline bool vsBytecodes_isDoubleArith(uint8_t op) { return (static_cast<uint8_t>(op - kOpDadd) & 0xf3) == 0; }
// The conversions run from i2l at 133 to i2s at 147, and the comparisons from lcmp at 148 to dcmpg
// at 152, so ifeq starts at 153.
static_assert(kOpI2l == 133 && kOpI2s == 147 && kOpLcmp == 148 && kOpDcmpg == 152);
// The conditional branches form adjacent groups. ifeq to ifle (153 to 158) compare with zero, and
// if_icmpeq to if_icmple (159 to 164) compare two ints; both groups run in the order eq, ne, lt,
// ge, gt, le. if_acmpeq and if_acmpne follow at 165 and 166, with goto right after at 167. Hence
// (c - kOpIfeq) % 6 picks the same condition in both int groups: if_icmplt = 161 gives 8 % 6 = 2,
// the same as iflt = 155.
static_assert(kOpIfeq + 5 == kOpIfle && kOpIfle + 1 == kOpIfIcmpeq &&
              kOpIfIcmpeq + 5 == kOpIfIcmple && kOpIfIcmple + 1 == kOpIfAcmpeq &&
              kOpIfAcmpne == 166 && kOpIfAcmpne + 1 == kOpGoto);
// The returns run ireturn, lreturn, freturn, dreturn, areturn, return from 172 to 177. getstatic,
// putstatic, getfield and putfield take 178 to 181, and invokevirtual, invokespecial, invokestatic
// and invokeinterface take 182 to 185.
static_assert(kOpIreturn + 5 == kOpReturn && kOpGetstatic + 3 == kOpPutfield &&
              kOpInvokevirtual + 3 == kOpInvokeinterface);
// Fast field forms by basic type: put byte, short, int, long, float,
// double, reference; get the same and char.
static_assert(kOpPutfieldByteFast == 211 && kOpPutfieldRefFast == kOpPutfieldByteFast + 6 &&
              kOpGetfieldByteFast == kOpPutfieldRefFast + 1 &&
              kOpGetfieldRefFast == kOpGetfieldByteFast + 6 &&
              kOpGetfieldCharFast == kOpGetfieldRefFast + 1 && kOpGetfieldCharFast == 225);
// The four one-operand field forms at 236 to 239 are each 2 bytes long and share the handler
// op_getfield_word1. Their order is int, ref, then the aload_0 ref and aload_0 int forms. inot at
// 240 sits directly before the fused block, which starts at 241.
static_assert(kOpGetfieldWord1IntFast == 236 && kOpGetfieldWord1RefFast == 237 &&
              kOpAload0GetfieldWord1RefFast == 238 && kOpAload0GetfieldWord1IntFast == 239 &&
              kOpInot == 240);
// The fused loads and pushes, each as long as the load or push it stands
// for.
static_assert(kOpAloadGetfield == 241 && kOpIloadArrayLoad == 242 && kOpIloadLengthBranch == 243 &&
              kOpDloadArith == 244 && kOpIloadCompareBranch == 245 && kOpIloadOffsetArrayLoad == 246 &&
              kOpIloadIntArith == 247 && kOpBipushIntArith == 248 && kOpSipushIntArith == 249 &&
              kOpAloadDaloadUpdate == 250);
