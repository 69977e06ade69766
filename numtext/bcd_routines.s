! The handheld's decimal routines: SH-3 code run by the processor interpreter
! at 0xA0010000, one entry per slot of the decimal operation table.
!
! Assembled by tools/bcd_image.sh into numtext/bcd_image_data.cpp; do not
! edit the generated array by hand. The interpreter's memory model holds:
! digits move through 32-bit or direct byte accesses, the exponent word
! through 16-bit accesses, temporaries live in registers or the RAM window,
! the stack is touched only by 32-bit pushes and pops, and T is read with
! MOVT or a conditional branch.
!
! Working form. A number being computed on is a 32-digit packed BCD
! accumulator of four big-endian words in the RAM window, a binary exponent
! e and a sign. Nibble 0 is a carry digit, nibbles 1 to 23 are the 23
! digits of a wide number (nibble 1 the leading one when normalised), and
! nibbles 24 to 31 are guard digits; the value is the 32-digit integer
! times 10^(e - 30). Results are chopped to 23 digits when they are packed.
!
! Register use: helpers take pointers in r4 to r6, clobber r0 to r7 and
! keep r8 to r14; the slot routines use r8 to r14 freely.

	.text

	.equ RAM, 0x80302000
	.equ ACC0, 0x00		! first operand, result
	.equ ACC1, 0x10		! second operand
	.equ ACC2, 0x20		! products, remainders
	.equ ACC3, 0x30		! constants, quotient and root digits
	.equ ACC4, 0x40		! square-root radicand; multiplier groups
	.equ GRPB, 0x4C		! multiplicand groups (six halfwords)
	.equ ACC5, 0x50		! a second constant
	.equ KIND_FINITE, 0
	.equ KIND_ZERO, 1
	.equ KIND_SPECIAL, 2
	.equ KIND_INVALID, 3
	.equ ERR_OVERFLOW, 3
	.equ ERR_DIVZERO, 44
	.equ ERR_BADOPERAND, 254

! m0..m3 = m0..m3 >> one nibble (t a scratch register).
	.macro SHR4 m0, m1, m2, m3, t
	shlr2 \m3
	shlr2 \m3
	mov \m2, \t
	shll16 \t
	shll8 \t
	shll2 \t
	shll2 \t
	or \t, \m3
	shlr2 \m2
	shlr2 \m2
	mov \m1, \t
	shll16 \t
	shll8 \t
	shll2 \t
	shll2 \t
	or \t, \m2
	shlr2 \m1
	shlr2 \m1
	mov \m0, \t
	shll16 \t
	shll8 \t
	shll2 \t
	shll2 \t
	or \t, \m1
	shlr2 \m0
	shlr2 \m0
	.endm

! m0..m3 = m0..m3 << one nibble.
	.macro SHL4 m0, m1, m2, m3, t
	shll2 \m0
	shll2 \m0
	mov \m1, \t
	shlr16 \t
	shlr8 \t
	shlr2 \t
	shlr2 \t
	or \t, \m0
	shll2 \m1
	shll2 \m1
	mov \m2, \t
	shlr16 \t
	shlr8 \t
	shlr2 \t
	shlr2 \t
	or \t, \m1
	shll2 \m2
	shll2 \m2
	mov \m3, \t
	shlr16 \t
	shlr8 \t
	shlr2 \t
	shlr2 \t
	or \t, \m2
	shll2 \m3
	shll2 \m3
	.endm

! A call beyond the reach of BSR, through r7 and an inline literal.
	.macro FCALL target
	mov.l 1001f, r7
	jsr @r7
	nop
	bra 1002f
	nop
	.balign 4
1001:	.long \target
1002:
	.endm

! A call beyond the reach of BSR, through r0 (which no callee takes). The
! address comes from the literal pool that closes the call's stretch of code
! (POOL, naming every far target of the stretch), so a call costs six bytes.
	.set POOLN, 0
	.macro FAR target
	.altmacro
	FAR_AT %POOLN, \target
	.noaltmacro
	.endm
	.macro FAR_AT n, target
	mov.l far\n\()_\target, r0
	jsr @r0
	nop
	.endm
	.macro POOL targets:vararg
	.balign 4
	.altmacro
	.irp t, \targets
	POOL_AT %POOLN, \t
	.endr
	.noaltmacro
	.set POOLN, POOLN + 1
	.endm
	.macro POOL_AT n, t
far\n\()_\t:	.long \t
	.endm

! acc |= the bits of the nibbles of w above 9 (bit 3 and bit 2 or 1 set);
! mask holds 0x11111111, t and u are scratch.
	.macro NIBBLES w, t, u, acc, mask
	mov \w, \t
	shlr \t
	mov \w, \u
	shlr2 \u
	or \u, \t
	shlr \u
	and \u, \t
	and \mask, \t
	or \t, \acc
	.endm

! acc = four words at ptr
	.macro LOAD4 p, m0, m1, m2, m3
	mov.l @\p, \m0
	mov.l @(4,\p), \m1
	mov.l @(8,\p), \m2
	mov.l @(12,\p), \m3
	.endm
	.macro STORE4 p, m0, m1, m2, m3
	mov.l \m0, @\p
	mov.l \m1, @(4,\p)
	mov.l \m2, @(8,\p)
	mov.l \m3, @(12,\p)
	.endm

! One 8-digit group of a chained BCD-unit operation: dst[off] = x[off] op y[off].
	.macro BCDGROUP off, ctl
	mov.l @(\off,r5), r0
	mov.l r0, @(4,r7)
	mov.l @(\off,r6), r0
	mov.l r0, @(8,r7)
	mov #\ctl, r0
	mov.l r0, @r7
	mov.l @(12,r7), r0
	mov.l r0, @(\off,r4)
	.endm

! ---------------------------------------------------------------------------
! Entries 0 to 6 and 22, 65, 66, 8, 7 (the low end of the table).

	.org 0x0000
slot0_widen:			! r4 DecimalNumber source, r5 WideDecimal destination
	mov.l @r4, r0
	mov.l r0, @r5
	mov.l @(4,r4), r0
	mov.l r0, @(4,r5)
	mov #0, r0
	mov.l r0, @(8,r5)
	mov.w @(10,r4), r0
	rts
	mov.w r0, @(12,r5)

	.org 0x001A
slot1_narrow:			! r4 WideDecimal source, r5 DecimalNumber destination: chops
	mov.l @r4, r0
	mov.l r0, @r5
	mov.l @(4,r4), r0
	mov.l r0, @(4,r5)
	mov #0, r0
	mov.l r0, @(8,r5)
	mov.w @(12,r4), r0
	rts
	mov.w r0, @(10,r5)

	.org 0x0046
slot2_normalize:		! r4 DecimalNumber
	bra normalize_common
	mov #12, r6

	.balign 4
! 1/k! for k = 19 down to 0 (Q32.64).
exp_coef:
	.long 0x00000000, 0x00000000, 0x00000098
	.long 0x00000000, 0x00000000, 0x00000B41
	.long 0x00000000, 0x00000000, 0x0000CA96
	.long 0x00000000, 0x00000000, 0x000D73FA
	.long 0x00000000, 0x00000000, 0x00D73F9F
	.long 0x00000000, 0x00000000, 0x0C9CBA54
	.long 0x00000000, 0x00000000, 0xB092309D
	.long 0x00000000, 0x00000008, 0xF76C77FC
	.long 0x00000000, 0x0000006B, 0x99159FD5
	.long 0x00000000, 0x0000049F, 0x93EDDE28
	.long 0x00000000, 0x00002E3B, 0xC74AAD8E
	.long 0x00000000, 0x0001A01A, 0x01A01A02
	.long 0x00000000, 0x000D00D0, 0x0D00D00D
	.long 0x00000000, 0x005B05B0, 0x5B05B05B
	.long 0x00000000, 0x02222222, 0x22222222
	.long 0x00000000, 0x0AAAAAAA, 0xAAAAAAAB
	.long 0x00000000, 0x2AAAAAAA, 0xAAAAAAAB
	.long 0x00000000, 0x80000000, 0x00000000
	.long 0x00000001, 0x00000000, 0x00000000
	.long 0x00000001, 0x00000000, 0x00000000

	.org 0x0140
slot3_error_code:		! r4 DecimalNumber -> r0
	mov.b @r4, r0
	shlr2 r0
	shlr2 r0
	and #15, r0
	cmp/eq #15, r0
	bf .Lnoerr3
	mov r4, r1
	add #10, r1
	mov.b @r1, r0
	rts
	extu.b r0, r0
.Lnoerr3:
	rts
	mov #0, r0

	.org 0x0160
slot4_wide_error_code:		! r4 WideDecimal -> r0
	mov.b @r4, r0
	shlr2 r0
	shlr2 r0
	and #15, r0
	cmp/eq #15, r0
	bf .Lnoerr4
	mov r4, r1
	add #12, r1
	mov.b @r1, r0
	rts
	extu.b r0, r0
.Lnoerr4:
	rts
	mov #0, r0

	.org 0x0180
slot5_classify:			! r4 DecimalNumber -> DecimalKind in r0
	mov.w @(10,r4), r0
	bra classify_common
	mov r0, r1

! r4 operand, r1 its exponent word: kind from the tag nibble.
classify_common:
	extu.w r1, r1
	mov.b @r4, r0
	shlr2 r0
	shlr2 r0
	and #15, r0
	cmp/eq #4, r0
	bf .Lcls_lookup
	mov.w .Lw5000, r2
	cmp/hi r2, r1
	movt r0
	rts
	add #2, r0
.Lcls_lookup:
	mov.b @r4, r0
	shlr2 r0
	shlr2 r0
	and #15, r0
	mov.l .Lkindtab, r1
	mov.b @(r0,r1), r0
	rts
	extu.b r0, r0
	.balign 4
.Lkindtab:
	.long kinds_table
.Lw5000:
	.word 0x5000

	.org 0x01D0
slot6_wide_classify:		! r4 WideDecimal -> DecimalKind in r0
	mov.w @(12,r4), r0
	bra classify_common
	mov r0, r1

	.balign 4
! DecimalKind by tag nibble (4, infinity, is settled by the word).
.Lkinds:
kinds_table:
	.byte 4, 240, 240, 240, 2, 240, 240, 240, 5, 0, 1, 240, 240, 240, 240, 240

	.org 0x0220
slot22_negate_word:		! r4 exponent word (host order): sign flipped, 0 kept
	mov.w @r4, r0
	extu.w r0, r0
	tst r0, r0
	bt .Lneg_store
	mov #0x50, r1
	shll8 r1
	cmp/hi r1, r0
	bf/s .Lneg_store
	add r1, r0
	sub r1, r0
	sub r1, r0
.Lneg_store:
	rts
	mov.w r0, @r4

	.org 0x023A
slot66_subtract_exact:
	bra addsub
	mov #1, r3

	.org 0x023E
slot8_subtract:
	bra addsub
	mov #1, r3

	.org 0x0260
slot65_add_exact:
	bra addsub
	mov #0, r3

	.org 0x0264
slot7_add:
	mov #0, r3
! a = a + b, or a - b when bit 0 of r3 is set: the exact result chopped to
! 23 digits (rounded when bit 1 is set, for the elementary functions). An
! aligned operand that loses non-zero digits still borrows from them.
addsub:
	sts.l pr, @-r15
	mov r3, r0
	and #2, r0
	mov.l r0, @-r15		! 2: round the result to 23 digits instead of chopping
	mov r3, r0
	and #1, r0
	mov r0, r3
	mov r4, r8		! a
	mov r5, r9		! b
	mov r3, r10		! 1: negate b
	mov.l .Lram_as, r14
	mov r14, r5
	bsr unpack
	mov #14, r6
	mov r0, r11		! kind of a
	mov r1, r12		! ea
	mov r2, r13		! sa
	mov r9, r4
	mov r14, r5
	add #ACC1, r5
	bsr unpack
	mov #14, r6
	xor r10, r2		! sb, negated for a subtraction
	mov r1, r3		! eb
	mov r2, r10		! sb
	mov r0, r1		! kind of b
	or r11, r0		! either kind special (2) or invalid (3)
	tst #2, r0
	bt .Las_numbers
	mov r1, r0
	cmp/eq #KIND_INVALID, r0
	bt .Las_bad_near
	mov r11, r0
	cmp/eq #KIND_INVALID, r0
	bt .Las_bad_near
	bra .Las_undef
	nop
.Las_bad_near:
	bra .Las_bad
	nop
.Las_numbers:
	mov r11, r0
	mov r0, r2		! kind of a
	mov r1, r0
	cmp/eq #KIND_ZERO, r0	! b zero: a stands
	bt .Las_result_a
	mov r2, r0
	cmp/eq #KIND_ZERO, r0	! a zero: b stands
	bf .Las_both
	! copy ACC1 to ACC0 and take b's exponent and sign
	mov r14, r4
	add #ACC1, r4
	LOAD4 r4, r0, r1, r5, r6
	STORE4 r14, r0, r1, r5, r6
	mov r3, r12
	mov r10, r13
	bra .Las_result_a
	nop
.Las_both:
	! order by magnitude: |a| below |b| swaps them
	cmp/gt r12, r3
	bt .Las_swap
	cmp/eq r12, r3
	bf .Las_aligned
	mov r14, r4
	mov r14, r5
	bsr cmp4
	add #ACC1, r5
	tst r0, r0
	bt .Las_aligned
.Las_swap:
	mov r14, r4
	LOAD4 r4, r0, r1, r2, r5
	add #ACC1, r4
	LOAD4 r4, r6, r7, r11, r9
	STORE4 r14, r6, r7, r11, r9
	STORE4 r4, r0, r1, r2, r5
	mov r12, r0
	mov r3, r12
	mov r0, r3
	mov r13, r0
	mov r10, r13
	mov r0, r10
.Las_aligned:
	mov r14, r4
	add #ACC1, r4
	mov r12, r5
	bsr shr_k		! align b; r0 = the dropped digits (non-zero or 0)
	sub r3, r5
	mov r0, r11
	mov r14, r4
	mov r14, r5
	mov r14, r6
	cmp/eq r13, r10
	bf .Las_sub
	bsr add4
	add #ACC1, r6
	bra .Las_result_a
	nop
.Las_sub:
	bsr sub4
	add #ACC1, r6
	tst r11, r11
	bt .Las_result_a
	mov r14, r4
	bsr set_one		! ACC3 = one unit of the last guard digit
	add #ACC3, r4
	mov r14, r4
	mov r14, r5
	mov r14, r6
	bsr sub4
	add #ACC3, r6
.Las_result_a:
	mov.l @r15+, r0
	tst r0, r0
	bt .Las_finish
	! rounded: half a unit of the 23rd digit added at the first guard digit, then cut
	mov r14, r5
	bsr norm
	mov r12, r1
	cmp/eq #KIND_ZERO, r0
	bt .Las_finish
	mov r1, r12
	mov r14, r4
	mov #24, r5
	mov #5, r2
	FCALL add_digit
	mov r14, r4
	mov #24, r5
	FCALL truncate
.Las_finish:
	mov r8, r4
	mov r14, r5
	mov r12, r1
	mov r13, r2
	mov #14, r6
	bsr finish
	nop
	lds.l @r15+, pr
	rts
	nop
.Las_undef:
	mov.l @r15+, r0
	mov r8, r4
	mov #14, r6
	lds.l @r15+, pr
	bra put_undefined
	nop
.Las_bad:
	mov.l @r15+, r0
	mov r8, r4
	mov #14, r6
	lds.l @r15+, pr
	bra put_bad
	nop
	.balign 4
.Lram_as:
	.long RAM

! Sets the accumulator at r4 to one unit of its last digit.
set_one:
	mov #0, r0
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	mov #1, r0
	rts
	mov.l r0, @(12,r4)

! r0 = 1 when the accumulator at r4 is below the one at r5, else 0.
cmp4:
	mov #4, r6
.Lcmp4_loop:
	mov.l @r4+, r1
	mov.l @r5+, r2
	cmp/hi r1, r2
	bt .Lcmp4_below
	cmp/eq r1, r2
	bf .Lcmp4_above
	dt r6
	bf .Lcmp4_loop
.Lcmp4_above:
	rts
	mov #0, r0
.Lcmp4_below:
	rts
	mov #1, r0

! BCD unit: dst r4 = x r5 + y r6 over four words; T = the carry out.
add4:
	mov.l .Lbcd_a, r7
	BCDGROUP 12, 1
	BCDGROUP 8, 3
	BCDGROUP 4, 3
	BCDGROUP 0, 3
	bra bcd_carry
	nop
! dst r4 = x r5 - y r6 over four words; T = the borrow out.
sub4:
	mov.l .Lbcd_a, r7
	BCDGROUP 12, 0
	BCDGROUP 8, 2
	BCDGROUP 4, 2
	BCDGROUP 0, 2
bcd_carry:
	mov.l @r7, r0
	shlr8 r0
	shlr2 r0
	shlr2 r0
	rts
	shlr r0
	.balign 4
.Lbcd_a:
	.long 0xA44C0010

! Normalises the operand at r4 of size r6 in place: special values stay,
! bad digits or exponent words become an error value.
normalize_common:
	! A first digit 1 to 9 under tag 0, BCD digits and a word in range: nothing to do.
	mov.b @r4, r0
	extu.b r0, r0
	add #-1, r0
	mov #9, r1
	cmp/hs r1, r0
	bt .Lnorm_full
	mov.l .Lnorm_nib1, r7
	mov #0, r11
	mov.l @r4, r8
	NIBBLES r8, r9, r10, r11, r7
	mov.l @(4,r4), r8
	NIBBLES r8, r9, r10, r11, r7
	mov #12, r1
	cmp/eq r1, r6
	bt/s .Lnorm_word
	mov.w @(10,r4), r0
	mov.l @(8,r4), r8
	NIBBLES r8, r9, r10, r11, r7
	mov.w @(12,r4), r0
.Lnorm_word:
	extu.w r0, r8
	NIBBLES r8, r9, r10, r11, r7
	tst r11, r11
	bf .Lnorm_full
	mov.w .Lnorm_1999, r1	! words 0x0001 to 0x1999 and 0x5001 to 0x6999
	mov r8, r0
	add #-1, r0
	cmp/hs r1, r0
	bf .Lnorm_fast
	mov.w .Lnorm_5001, r0
	sub r0, r8
	cmp/hs r1, r8
	bt .Lnorm_full
.Lnorm_fast:
	rts
	nop
	.balign 4
.Lnorm_nib1:
	.long 0x11111111
.Lnorm_1999:
	.word 0x1999
.Lnorm_5001:
	.word 0x5001
.Lnorm_full:
	sts.l pr, @-r15
	mov.b @r4, r0
	mov r0, r10		! a first digit that is not zero: normalised if valid
	mov r4, r8
	mov r6, r9
	mov.l .Lram0, r5
	bsr unpack
	nop
	cmp/eq #KIND_SPECIAL, r0
	bt .Lnorm_done
	tst r0, r0
	bf .Lnorm_write
	mov r10, r0
	and #15, r0
	tst r0, r0
	bf .Lnorm_done
	mov #KIND_FINITE, r0
.Lnorm_write:
	mov r8, r4
	mov r9, r6
	mov.l .Lram0, r5
	bsr finish_kind
	nop
.Lnorm_done:
	lds.l @r15+, pr
	rts
	nop

! Writes the result of a routine: r0 kind, r1 exponent, r2 sign, r4 operand,
! r5 accumulator, r6 operand size. Finite accumulators are normalised,
! chopped, and checked against the exponent range.
finish_kind:
	cmp/eq #KIND_ZERO, r0
	bt put_zero
	cmp/eq #KIND_INVALID, r0
	bt put_bad
	cmp/eq #KIND_SPECIAL, r0
	bt put_undefined
	bra finish
	nop

put_bad:
	mov.w .Lbadcode, r0
	bra put_error
	nop
put_overflow:
	mov #ERR_OVERFLOW, r0
! Error value: tag 0xF0 and the code in the exponent word.
put_error:
	mov #-16, r1
	mov.b r1, @r4
	mov #12, r1
	cmp/eq r1, r6
	bt .Lerr12
	rts
	mov.w r0, @(12,r4)
.Lerr12:
	rts
	mov.w r0, @(10,r4)

put_undefined:
	mov #-128, r0
	rts
	mov.b r0, @r4

put_zero:
	mov #0, r0
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	mov #12, r1
	cmp/eq r1, r6
	bt .Lzero12
	rts
	mov.w r0, @(12,r4)
.Lzero12:
	rts
	nop

	.balign 4
.Lram0:	.long RAM + ACC0
.Lbadcode:
	.word ERR_BADOPERAND


	.org 0x05E4
slot64_bcd_to_binary:		! r4 four BCD digits -> r0 their value (a nibble above 9 counts as its value)
bcd4bin:
	extu.w r4, r1
	mov r1, r2		! each byte 16 h + l becomes 10 h + l
	shlr2 r2
	shlr2 r2
	mov.w .Lb4_0f0f, r3
	and r3, r2
	mov r2, r3
	shll r3
	add r2, r3
	shll r3
	sub r3, r1
	mov r1, r0
	shlr8 r0
	mov #100, r2
	mulu.w r0, r2
	sts macl, r0
	extu.b r1, r1
	rts
	add r1, r0
.Lb4_0f0f:
	.word 0x0F0F

	.org 0x0640
slot63_binary_to_bcd:		! r4 a number (taken modulo 10000) -> r0 its four BCD digits
bin2bcd4:
	extu.w r4, r1
	mov.w .Lb2b_10k, r3
.Lb2b_mod:
	cmp/hs r3, r1
	bf .Lb2b_split
	bra .Lb2b_mod
	sub r3, r1
.Lb2b_split:
	mov.w .Lb2b_m100, r3	! hundreds: x 5243 >> 19 below 10000
	mulu.w r1, r3
	sts macl, r2
	shlr16 r2
	shlr2 r2
	shlr r2
	mov #100, r3
	mulu.w r2, r3
	sts macl, r3
	sub r3, r1		! r2 hundreds, r1 the last two digits
	mov #205, r3		! tens: y x 205 >> 11 below 100
	extu.b r3, r3
	mulu.w r2, r3
	sts macl, r0
	shlr8 r0
	shlr2 r0
	shlr r0
	mov r0, r5
	shll2 r5
	add r0, r5
	shll r5
	sub r5, r2
	shll2 r0
	shll2 r0
	or r2, r0		! the first two digits
	mulu.w r1, r3
	sts macl, r2
	shlr8 r2
	shlr2 r2
	shlr r2
	mov r2, r5
	shll2 r5
	add r2, r5
	shll r5
	sub r5, r1
	shll2 r2
	shll2 r2
	or r1, r2		! the last two digits
	shll8 r0
	rts
	or r2, r0
.Lb2b_10k:
	.word 10000
.Lb2b_m100:
	.word 5243

! Reads the operand at r4 (size r6: 12 or 14) into the accumulator at r5
! and normalises it. Returns r0 the kind (finite, zero, special, invalid),
! r1 the exponent, r2 the sign (1 negative).
unpack:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.b @r4, r0
	and #0xF0, r0
	tst r0, r0
	bt .Lup_finite
	mov #KIND_SPECIAL, r0
	bra .Lup_ret
	nop
.Lup_finite:
	mov r5, r10
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov #0, r3
	mov r6, r0
	cmp/eq #12, r0
	bt .Lup_short
	mov.l @(8,r4), r3
	mov.w @(12,r4), r0
	bra .Lup_word
	nop
.Lup_short:
	mov.w @(10,r4), r0
.Lup_word:
	extu.w r0, r8		! the exponent word
	mov #0, r0
	STORE4 r5, r1, r2, r3, r0
	! a nibble above 9 has bit 3 and bit 2 or bit 1 set
	mov.l .Lnib1, r9
	mov #0, r7
	NIBBLES r1, r5, r6, r7, r9
	NIBBLES r2, r5, r6, r7, r9
	NIBBLES r3, r5, r6, r7, r9
	NIBBLES r8, r5, r6, r7, r9
	tst r7, r7
	bf .Lup_invalid
	tst r8, r8
	bt .Lup_zero
	mov r8, r4
	bsr bcd4bin
	nop
	! v <= 5000: positive, exponent v - 1000 (v 1 to 1999)
	mov.w .Lv5000, r1
	mov #0, r2
	cmp/hi r1, r0
	bf .Lup_pos
	mov #1, r2
	mov.w .Lv5000, r1
	sub r1, r0
.Lup_pos:
	mov.w .Lv1000, r1
	sub r1, r0		! exponent
	mov.w .Lv999, r1
	cmp/gt r1, r0
	bt .Lup_invalid
	neg r1, r1
	cmp/ge r1, r0
	bf .Lup_invalid
	mov r0, r1
	mov r10, r5
	mov.l r2, @-r15
	bsr norm
	nop
	mov.l @r15+, r2
	bra .Lup_ret
	nop
.Lup_zero:
	mov #0, r1
	mov #0, r2
	mov r10, r5
	mov r1, r3
	STORE4 r5, r1, r2, r3, r2
	bra .Lup_ret
	mov #KIND_ZERO, r0
.Lup_invalid:
	mov #KIND_INVALID, r0
.Lup_ret:
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lnib1:	.long 0x11111111
.Lv5000:
	.word 5000
.Lv1000:
	.word 1000
.Lv999:	.word 999

! Normalises the accumulator at r5 with exponent r1: r0 = KIND_ZERO for a
! zero mantissa (exponent 0), else KIND_FINITE. Keeps r2 and r5.
norm:
	LOAD4 r5, r3, r4, r6, r7
	mov r3, r0
	or r4, r0
	or r6, r0
	or r7, r0
	tst r0, r0
	bf .Lnorm_words
	mov #0, r1
	rts
	mov #KIND_ZERO, r0
.Lnorm_words:
	tst r3, r3
	bf .Lnorm_nibbles
	mov r4, r3
	mov r6, r4
	mov r7, r6
	mov #0, r7
	bra .Lnorm_words
	add #-8, r1
.Lnorm_nibbles:
	mov r3, r0
	shlr16 r0
	shlr8 r0
	tst r0, r0
	bf .Lnorm_top
	SHL4 r3, r4, r6, r7, r0
	bra .Lnorm_nibbles
	add #-1, r1
.Lnorm_top:
	shlr2 r0
	shlr2 r0
	tst r0, r0
	bt .Lnorm_store
	SHR4 r3, r4, r6, r7, r0
	add #1, r1
.Lnorm_store:
	STORE4 r5, r3, r4, r6, r7
	rts
	mov #KIND_FINITE, r0

! Packs the accumulator at r5 (exponent r1, sign r2) into the operand at r4
! of size r6: normalised and chopped; an exponent above 999 gives error
! value 3 (and r0 = 3), below -999 zero (r0 = 0 otherwise).
finish:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov r4, r8
	mov r6, r9
	bsr norm
	nop
	mov r8, r4
	mov r9, r6
	cmp/eq #KIND_ZERO, r0
	bt .Lfin_zero
	mov.w .Lf999, r0
	cmp/gt r0, r1
	bt .Lfin_over
	neg r0, r0
	cmp/ge r0, r1
	bf .Lfin_zero
	! exponent word: BCD of e + 1000, plus 0x5000 when negative
	mov.w .Lf1000, r0
	add r1, r0
	mov.l r2, @-r15
	mov.l r5, @-r15
	bsr bin2bcd4
	mov r0, r4
	mov.l @r15+, r5
	mov.l @r15+, r2
	tst r2, r2
	bt .Lfin_pos
	mov.w .Lf5000, r1
	add r1, r0
.Lfin_pos:
	mov r8, r4
	mov.l @r5, r1
	mov.l r1, @r4
	mov.l @(4,r5), r1
	mov.l r1, @(4,r4)
	mov #12, r1
	cmp/eq r1, r9
	bt .Lfin12
	mov.l @(8,r5), r1
	mov.l r1, @(8,r4)
	mov.w r0, @(12,r4)
	bra .Lfin_ret
	mov #0, r0
.Lfin12:
	mov #0, r1
	mov.l r1, @(8,r4)
	mov.w r0, @(10,r4)
	bra .Lfin_ret
	mov #0, r0
.Lfin_over:
	bsr put_overflow
	nop
	bra .Lfin_ret
	nop
.Lfin_zero:
	bsr put_zero
	nop
.Lfin_ret:
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
.Lf999:	.word 999
.Lf1000:
	.word 1000
.Lf5000:
	.word 0x5000

! ---------------------------------------------------------------------------
! Shifts the accumulator at r4 right by r5 nibbles (r5 >= 0); r0 = non-zero
! when a non-zero digit was shifted out.
shr_k:
	LOAD4 r4, r1, r2, r3, r6
	mov #0, r7
	mov #40, r0
	cmp/ge r0, r5
	bf .Lshr_words
	or r1, r7		! everything falls away
	or r2, r7
	or r3, r7
	or r6, r7
	mov #0, r1
	mov #0, r2
	mov #0, r3
	bra .Lshr_done
	mov #0, r6
.Lshr_words:
	mov #8, r0
	cmp/ge r0, r5
	bf .Lshr_nibbles
	or r6, r7
	mov r3, r6
	mov r2, r3
	mov r1, r2
	mov #0, r1
	bra .Lshr_words
	add #-8, r5
.Lshr_nibbles:
	tst r5, r5
	bt .Lshr_done
	! the last 1 to 7 nibbles in one go: right by 4k, the word above left by 32 - 4k
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov r5, r8
	shll2 r8
	mov #32, r9
	sub r8, r9
	neg r8, r8
	mov r6, r0
	shld r9, r0
	or r0, r7
	shld r8, r6
	mov r3, r0
	shld r9, r0
	or r0, r6
	shld r8, r3
	mov r2, r0
	shld r9, r0
	or r0, r3
	shld r8, r2
	mov r1, r0
	shld r9, r0
	or r0, r2
	shld r8, r1
	mov.l @r15+, r9
	mov.l @r15+, r8
.Lshr_done:
	STORE4 r4, r1, r2, r3, r6
	rts
	mov r7, r0


	.org 0x09A0
slot9_multiply:			! r4 a, r5 b (WideDecimal): a = a x b chopped
	sts.l pr, @-r15
	bsr two_operands
	nop
	! r0: 0 both finite, 1 zero result, 2 undefined, 3 bad
	tst r0, r0
	bf .Lmul_settled
	add r3, r12
	add #2, r12		! the top 32 of 48 product digits
	xor r10, r13
	! product of the two 24-digit mantissas in base 10^4 groups
	mov r14, r4
	add #ACC0, r4
	mov r14, r5
	add #ACC4, r5
	bsr to_groups
	nop
	mov r14, r4
	add #ACC1, r4
	mov r14, r5
	add #GRPB, r5
	bsr to_groups
	nop
	bsr multiply_groups
	nop
	mov r12, r1
	mov r13, r2
	mov r8, r4
	mov r14, r5
	add #ACC2, r5
	mov #14, r6
	bsr finish
	nop
	lds.l @r15+, pr
	rts
	nop
.Lmul_settled:
	bra settle_two
	nop

! Unpacks the two wide operands (size r6 from two_operands_sized) at r4 and
! r5 into ACC0 and ACC1. Returns r0: 0 both finite and non-zero, 1 a zero
! operand, 2 a special operand, 3 a bad operand; r8 = a, r9 = b, r14 = RAM,
! r12 ea, r13 sa, r3 eb, r10 sb, and when r0 is 0 or 1 the kinds of a in r7
! and of b in r11 (finite or zero).
two_operands:
	mov #14, r6
two_operands_sized:
	sts.l pr, @-r15
	mov.l r6, @-r15
	mov r4, r8
	mov r5, r9
	mov.l .Lram_two, r14
	mov r14, r5
	bsr unpack
	mov.l @r15, r6
	mov r0, r11
	mov r1, r12
	mov r2, r13
	mov r9, r4
	mov r14, r5
	add #ACC1, r5
	bsr unpack
	mov.l @r15+, r6
	mov r1, r3
	mov r2, r10
	! the worse of the two kinds: bad, then special, then zero
	mov r0, r1
	mov r11, r0
	cmp/eq #KIND_INVALID, r0
	bt .Ltwo_ret
	mov r1, r0
	cmp/eq #KIND_INVALID, r0
	bt .Ltwo_ret
	cmp/eq #KIND_SPECIAL, r0
	bt .Ltwo_ret
	mov r11, r0
	cmp/eq #KIND_SPECIAL, r0
	bt .Ltwo_ret
	mov r0, r7		! kind of a: finite or zero
	mov r1, r11		! kind of b: finite or zero
	or r1, r0
.Ltwo_ret:
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lram_two:
	.long RAM

! The result of a two-operand routine that two_operands settled (r0 1, 2, 3).
settle_two:
	mov r8, r4
	mov #14, r6
	lds.l @r15+, pr
	cmp/eq #KIND_ZERO, r0
	bf .Lst_nonzero
	bra put_zero
	nop
.Lst_nonzero:
	cmp/eq #KIND_INVALID, r0
	bf .Lst_special
	bra put_bad
	nop
.Lst_special:
	bra put_undefined
	nop

! Splits the accumulator at r4 (digits 0 to 23) into six binary groups of
! four digits, stored as halfwords at r5.
to_groups:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov r4, r8
	mov r5, r9
	mov #3, r10
.Ltg_loop:
	mov.l @r8+, r11
	mov r11, r4
	bsr bcd4bin
	shlr16 r4
	mov.w r0, @r9
	add #2, r9
	bsr bcd4bin
	mov r11, r4
	mov.w r0, @r9
	dt r10
	bf/s .Ltg_loop
	add #2, r9
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop

! ACC2 = the top 32 digits of the product of the groups at ACC4 and GRPB:
! column sums in base 10^4, from the lowest column up.
multiply_groups:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov #0, r13		! carry
	mov #10, r12		! column k (groups i + j = k)
	mov r14, r11
	add #ACC2+16, r11	! ACC2 is filled from its end; columns 7 to 10 fall away
.Lmg_column:
	mov r13, r10		! sum = carry
	! i from max(0, k - 5) to min(5, k)
	mov r12, r8
	add #-5, r8
	cmp/pz r8
	bt .Lmg_lo
	mov #0, r8
.Lmg_lo:
	mov r12, r9
	mov #5, r0
	cmp/gt r0, r9
	bf .Lmg_hi
	mov #5, r9
.Lmg_hi:
	sub r8, r9
	add #1, r9		! count
	mov r8, r0
	shll r0
	mov r14, r4
	add #ACC4, r4
	add r0, r4		! &a[i]
	mov r12, r0
	sub r8, r0
	shll r0
	mov r14, r5
	add #GRPB, r5
	add r0, r5		! &b[k - i]
.Lmg_term:
	mov.w @r4+, r1
	mov.w @r5, r2
	add #-2, r5
	mulu.w r1, r2
	sts macl, r1
	dt r9
	bf/s .Lmg_term
	add r1, r10
	! group = sum mod 10^4, carry = sum / 10^4
	mov.l .Ldiv10k, r1
	dmulu.l r10, r1
	sts mach, r13
	shlr8 r13
	shlr2 r13
	shlr r13
	shlr r13
	shlr r13
	mov.w .L10k, r1
	mul.l r13, r1
	sts macl, r1
	sub r1, r10
	mov #6, r1
	cmp/gt r1, r12
	bt .Lmg_next		! columns 7 to 10 are below the 32 digits kept
	mov r10, r4
	bsr bin2bcd4
	nop
	add #-2, r11
	mov.w r0, @r11
.Lmg_next:
	add #-1, r12
	cmp/pz r12
	bt .Lmg_column
	mov r13, r4
	bsr bin2bcd4
	nop
	add #-2, r11
	mov.w r0, @r11
	mov.l @r15+, r13
	mov.l @r15+, r12
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Ldiv10k:
	.long 0xD1B71759
.L10k:	.word 10000

! ---------------------------------------------------------------------------
	.org 0x0B68
slot10_divide:			! r4 a, r5 b (WideDecimal): a = a / b chopped
	sts.l pr, @-r15
	bsr two_operands
	nop
	cmp/eq #KIND_ZERO, r0
	bf .Ldiv_kinds
	tst r11, r11		! b is zero: division by zero
	bt .Ldiv_zero_result
	mov r8, r4
	mov #14, r6
	mov #ERR_DIVZERO, r0
	lds.l @r15+, pr
	bra put_error
	nop
.Ldiv_zero_result:
	mov #KIND_ZERO, r0
.Ldiv_kinds:
	tst r0, r0
	bf .Ldiv_settled
	sub r3, r12
	add #6, r12		! 25 quotient digits under a remainder of 31
	xor r10, r13
	! the quotient in binary, four digits at a time: 25 digits q0 and six groups
	mov.l r8, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov r14, r4
	mov r14, r5
	bsr to_groups
	add #ACC4, r5
	mov r14, r4
	add #ACC1, r4
	mov r14, r5
	bsr to_groups
	add #GRPB, r5
	mov.w .Ldiv_10k, r7
	mov r14, r5
	bsr groups_to_binary	! the divisor, times 2^13, into ACC2
	add #GRPB, r5
	mov #13, r0
.Ldiv_d13:
	shll r1
	rotcl r2
	rotcl r3
	dt r0
	bf .Ldiv_d13
	mov r14, r4
	add #ACC2, r4
	mov.l r3, @r4
	mov.l r2, @(4,r4)
	mov.l r1, @(8,r4)
	mov r14, r5
	bsr groups_to_binary	! the dividend: the remainder r9:r10:r11
	add #ACC4, r5
	mov r3, r9
	mov r2, r10
	mov r1, r11
	mov r14, r4
	bsr clear4
	add #ACC3, r4
	mov r14, r13
	add #ACC3+2, r13	! where the next quotient group goes
	mov #7, r12
.Ldiv_group:
	mov r14, r0
	add #ACC2, r0
	mov.l @r0, r4		! D = divisor x 2^13
	mov.l @(4,r0), r5
	mov.l @(8,r0), r6
	mov #14, r8
	mov r12, r0
	cmp/eq #7, r0
	bf .Ldiv_times10k
	! the first digit: D x 2^3, four trial steps
	mov #10, r0
.Ldiv_d3:
	shlr r4
	rotcr r5
	rotcr r6
	dt r0
	bf .Ldiv_d3
	bra .Ldiv_steps
	mov #4, r8
.Ldiv_times10k:
	! remainder x 10^4
	dmulu.l r11, r7
	sts macl, r11
	sts mach, r1
	dmulu.l r10, r7
	sts macl, r0
	clrt
	addc r1, r0
	sts mach, r1
	mov r0, r10
	mov #0, r0
	addc r0, r1
	mul.l r9, r7
	sts macl, r9
	add r1, r9
.Ldiv_steps:
	mov #0, r2
.Ldiv_step:
	shll r2
	mov r11, r1		! remainder - D, kept when it does not borrow
	clrt
	subc r6, r1
	mov r10, r3
	subc r5, r3
	mov r9, r0
	subc r4, r0
	bt .Ldiv_below
	mov r1, r11
	mov r3, r10
	mov r0, r9
	add #1, r2
.Ldiv_below:
	shlr r4			! D / 2; DT below would spoil the carry the rotations pass
	rotcr r5
	rotcr r6
	dt r8
	bf .Ldiv_step
	bsr bin2bcd4
	mov r2, r4
	mov.w r0, @r13
	dt r12
	bf/s .Ldiv_group
	add #2, r13
	mov.l @r15+, r13
	mov.l @r15+, r12
	mov.l @r15+, r8
	mov r8, r4
	mov r14, r5
	add #ACC3, r5
	mov r12, r1
	mov r13, r2
	mov #14, r6
	bsr finish
	nop
	lds.l @r15+, pr
	rts
	nop
.Ldiv_10k:
	.word 10000
.Ldiv_settled:
	bra settle_two
	nop

! Clears the accumulator at r4.
clear4:
	mov #0, r0
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	rts
	mov.l r0, @(12,r4)

! The accumulator at r4 times 10 plus the digit r2; keeps r2 and r4,
! clobbers r1, r3, r5, r6, r7.
shift_in:
	LOAD4 r4, r1, r3, r5, r6
	SHL4 r1, r3, r5, r6, r7
	or r2, r6
	STORE4 r4, r1, r3, r5, r6
	rts
	nop

! The six base-10^4 groups at r5 as one binary number r3:r2:r1 (high word
! first); r7 holds 10000. Clobbers r0, r4, r5, r6.
groups_to_binary:
	mov #0, r1
	mov #0, r2
	mov #0, r3
	mov #6, r6
.Lgb_group:
	dmulu.l r1, r7
	sts macl, r1
	sts mach, r4
	dmulu.l r2, r7
	sts macl, r0
	clrt
	addc r4, r0
	sts mach, r4
	mov r0, r2
	mov #0, r0
	addc r0, r4
	mul.l r3, r7
	sts macl, r3
	add r4, r3
	mov.w @r5+, r0
	clrt
	addc r0, r1
	mov #0, r0
	addc r0, r2
	addc r0, r3
	dt r6
	bf .Lgb_group
	rts
	nop

! ---------------------------------------------------------------------------
	.org 0x0D58
slot11_sqrt:			! r4 WideDecimal: square root, 24 digits chopped
	sts.l pr, @-r15
	mov r4, r8
	mov.l .Lram_sq, r14
	mov r14, r5
	bsr unpack
	mov #14, r6
	tst r0, r0
	bt .Lsq_finite
	bra .Lsq_settled
	nop
.Lsq_finite:
	tst r2, r2
	bt .Lsq_positive
	bra .Lsq_negative
	nop
.Lsq_positive:
	! an odd exponent moves one digit into the first pair of digits
	mov r1, r12
	mov r1, r0
	tst #1, r0
	bt .Lsq_even
	mov r14, r4
	bsr shift_in
	mov #0, r2
	add #-1, r12
.Lsq_even:
	shar r12
	add #6, r12		! 25 root digits: one, then six groups of four
	mov.l r12, @-r15
	mov.l r8, @-r15		! the operand
	! the root in binary, four digits a step: R (ACC1) and the remainder
	! r8:r9:r10:r11; each group g is the largest with (2 R 10^4 + g) g not
	! above the remainder, found bit by bit
	mov r14, r4
	bsr clear4
	add #ACC3, r4
	mov.l @r14, r4		! the first pair of digits
	shlr16 r4
	bsr bcd4bin
	shlr8 r4
	mov r0, r11		! c0
	mov #0, r1
.Lsq_first:
	mov r1, r2		! (q + 1)^2 not above c0?
	add #1, r2
	mulu.w r2, r2
	sts macl, r3
	cmp/hi r11, r3
	bt .Lsq_first_done
	bra .Lsq_first
	mov r2, r1
.Lsq_first_done:
	mulu.w r1, r1
	sts macl, r3
	sub r3, r11		! remainder c0 - q0^2
	mov #0, r8
	mov #0, r9
	mov #0, r10
	mov r14, r4
	add #ACC1, r4
	mov.l r8, @r4
	mov.l r8, @(4,r4)
	mov.l r8, @(8,r4)
	mov.l r1, @(12,r4)	! R = q0
	mov r14, r0
	add #ACC3+2, r0
	mov.w r1, @r0
	add #2, r0
	mov.l r0, @-r15		! where the next group goes
	mov #1, r0
	mov.l r0, @-r15		! the group: 1 to 6
.Lsq_group:
	! the next eight digits of the radicand as a number
	mov.l @r15, r0
	mov #5, r1
	cmp/hs r1, r0
	mov #0, r12
	bt .Lsq_chunk_done	! groups 5 and 6 bring down zeros
	add #-1, r0
	shll2 r0
	add r14, r0
	mov.l @r0, r12		! the low six digits of word k - 1, then the top two of word k
	mov #0, r1
	mov #4, r2
	mov.l @r15, r3
	cmp/eq r2, r3
	bt .Lsq_chunk_low
	mov.l @(4,r0), r1
.Lsq_chunk_low:
	shll8 r12
	shlr16 r1
	shlr8 r1
	or r1, r12		! eight BCD digits
	mov r12, r4
	bsr bcd4bin
	shlr16 r4
	mov.w .Lsq_10k, r1
	mulu.w r0, r1
	sts macl, r13
	bsr bcd4bin
	mov r12, r4
	mov r13, r12
	add r0, r12
.Lsq_chunk_done:
	! remainder x 10^8 + chunk
	mov.l .Lsq_1e8, r7
	dmulu.l r11, r7
	sts macl, r11
	sts mach, r4
	dmulu.l r10, r7
	sts macl, r0
	clrt
	addc r4, r0
	mov r0, r10
	sts mach, r4
	mov #0, r0
	addc r0, r4
	dmulu.l r9, r7
	sts macl, r0
	clrt
	addc r4, r0
	mov r0, r9
	sts mach, r4
	mov #0, r0
	addc r0, r4
	mul.l r8, r7
	sts macl, r8
	add r4, r8
	clrt
	addc r12, r11
	mov #0, r0
	addc r0, r10
	addc r0, r9
	addc r0, r8
	! S = 2 R x 10^4 into ACC2
	mov r14, r4
	add #ACC1, r4
	mov r14, r5
	add #ACC2, r5
	mov.w .Lsq_20k, r7
	bsr times_small
	nop
	! the group, bit by bit
	mov #0, r12
	mov #32, r13
	shll8 r13		! 2^13
	mov #13, r7
.Lsq_bit:
	mov r12, r0		! u = S + 2 g + 2^b
	shll r0
	add r13, r0
	mov r14, r1
	add #ACC2, r1
	mov.l @(12,r1), r4
	clrt
	addc r0, r4
	mov #0, r0
	mov.l @(8,r1), r3
	addc r0, r3
	mov.l @(4,r1), r2
	addc r0, r2
	mov.l @r1, r1
	addc r0, r1
	mov r7, r5		! t = u x 2^b
	mov r7, r6
	add #-32, r6
	shld r5, r1
	mov r2, r0
	shld r6, r0
	or r0, r1
	shld r5, r2
	mov r3, r0
	shld r6, r0
	or r0, r2
	shld r5, r3
	mov r4, r0
	shld r6, r0
	or r0, r3
	shld r5, r4
	mov r11, r0		! remainder - t, kept when it does not borrow
	clrt
	subc r4, r0
	mov r0, r4
	mov r10, r0
	subc r3, r0
	mov r0, r3
	mov r9, r0
	subc r2, r0
	mov r0, r2
	mov r8, r0
	subc r1, r0
	bt .Lsq_bit_below
	mov r0, r8
	mov r2, r9
	mov r3, r10
	mov r4, r11
	or r13, r12
.Lsq_bit_below:
	shlr r13
	add #-1, r7
	cmp/pz r7
	bt .Lsq_bit
	! R = R x 10^4 + g
	mov r14, r4
	add #ACC1, r4
	mov r4, r5
	mov.w .Lsq_10k, r7
	bsr times_small
	nop
	mov.l @(12,r4), r0
	clrt
	addc r12, r0
	mov.l r0, @(12,r4)
	mov #0, r1
	mov.l @(8,r4), r0
	addc r1, r0
	mov.l r0, @(8,r4)
	mov.l @(4,r4), r0
	addc r1, r0
	mov.l r0, @(4,r4)
	! the group's four BCD digits
	bsr bin2bcd4
	mov r12, r4
	mov.l @(4,r15), r1
	mov.w r0, @r1
	add #2, r1
	mov.l r1, @(4,r15)
	mov.l @r15, r0
	add #1, r0
	mov.l r0, @r15
	mov #7, r1
	cmp/hs r1, r0
	bt .Lsq_groups_done
	bra .Lsq_group
	nop
.Lsq_groups_done:
	add #8, r15
	mov.l @r15+, r8
	mov.l @r15+, r12
	mov r8, r4
	mov r14, r5
	add #ACC3, r5
	mov r12, r1
	mov #0, r2
	mov #14, r6
	bsr finish
	nop
	lds.l @r15+, pr
	rts
	nop
.Lsq_10k:
	.word 10000
.Lsq_20k:
	.word 20000

! dst r5 = src r4 times r7 (below 2^16) over four words, the overflow of
! the top word dropped; src and dst may be one. Clobbers r0 and r1.
times_small:
	mov.l @(12,r4), r0
	dmulu.l r0, r7
	sts macl, r0
	mov.l r0, @(12,r5)
	sts mach, r1
	mov.l @(8,r4), r0
	dmulu.l r0, r7
	sts macl, r0
	clrt
	addc r1, r0
	mov.l r0, @(8,r5)
	sts mach, r1
	mov #0, r0
	addc r0, r1
	mov.l @(4,r4), r0
	dmulu.l r0, r7
	sts macl, r0
	clrt
	addc r1, r0
	mov.l r0, @(4,r5)
	sts mach, r1
	mov #0, r0
	addc r0, r1
	mov.l @r4, r0
	mul.l r0, r7
	sts macl, r0
	add r1, r0
	rts
	mov.l r0, @r5

.Lsq_negative:
	mov #KIND_SPECIAL, r0
.Lsq_settled:
	mov r8, r4
	mov #14, r6
	lds.l @r15+, pr
	bra finish_kind
	nop
	.balign 4
.Lram_sq:
	.long RAM
.Lsq_1e8:
	.long 100000000

! ---------------------------------------------------------------------------
	.org 0x0F9C
slot12_abs_word:		! r4 exponent word (host order): sign cleared
	bra abs_word
	nop

	.org 0x0FAC
slot13_signum:			! r4 DecimalNumber = -1, 0 or 1 by its exponent word
	mov.w @(10,r4), r0
	extu.w r0, r1
	mov #0, r0
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	tst r1, r1
	bt/s .Lsgn_done
	mov.l r0, @(8,r4)
	mov #1, r0
	mov.b r0, @r4
	mov #0x50, r2
	shll8 r2
	mov #0x10, r0
	cmp/hi r2, r1
	bf/s .Lsgn_word
	shll8 r0
	mov #0x60, r0
	shll8 r0
.Lsgn_word:
	mov.w r0, @(10,r4)
.Lsgn_done:
	rts
	nop

	.org 0x0FE4
slot14_int_part:		! r4 WideDecimal: integer part toward zero
	bra digits_op
	mov #0, r3

	.org 0x0FE8
! x r5 (DecimalNumber) = the signed 32-bit r4.
from_binary:
	sts.l pr, @-r15
	mov r5, r8
	mov.l .Lfb_ram, r14
	mov #0, r13
	cmp/pz r4
	bt .Lfb_pos
	mov #1, r13
	neg r4, r4
.Lfb_pos:
	mov #0, r9		! hundreds of millions
	mov.l .Lfb_1e8, r1
.Lfb_hi:
	cmp/hs r1, r4
	bf .Lfb_split
	sub r1, r4
	bra .Lfb_hi
	add #1, r9
.Lfb_split:
	mov.l .Lfb_magic, r1	! r10 = r4 / 10^4, r11 = r4 mod 10^4
	dmulu.l r4, r1
	sts mach, r10
	shlr8 r10
	shlr2 r10
	shlr r10
	shlr r10
	shlr r10
	mov.w .Lfb_10k, r1
	mul.l r10, r1
	sts macl, r1
	mov r4, r11
	sub r1, r11
	bsr bin2bcd4
	mov r9, r4
	mov r0, r9
	bsr bin2bcd4
	mov r10, r4
	mov r0, r10
	bsr bin2bcd4
	mov r11, r4
	shll16 r10
	or r0, r10
	mov #0, r0
	mov.l r0, @r14
	mov.l r0, @(4,r14)
	mov.l r9, @(8,r14)
	mov.l r10, @(12,r14)
	mov r8, r4
	mov r14, r5
	mov #30, r1
	mov r13, r2
	bsr finish
	mov #12, r6
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lfb_ram:
	.long RAM
.Lfb_1e8:
	.long 100000000
.Lfb_magic:
	.long 0xD1B71759
.Lfb_10k:
	.word 10000

	.org 0x108E
slot15_frac_part:		! r4 WideDecimal: fractional part, sign of w
	bra digits_op
	mov #1, r3

	.org 0x1092
! r4 a, r5 b (DecimalNumber): 4 greater, 2 less (or not numbers), 1 equal.
compare:
	sts.l pr, @-r15
	bsr two_operands_sized
	mov #12, r6
	mov #2, r1
	cmp/hs r1, r0
	bt .Lcmp_less
	! classes: 0 zero, 1 positive, -1 negative
	mov r7, r0
	bsr sign_class
	mov r13, r1
	mov r0, r2
	mov r11, r0
	bsr sign_class
	mov r10, r1
	cmp/eq r0, r2
	bt .Lcmp_same
	cmp/gt r0, r2
	bt .Lcmp_greater
.Lcmp_less:
	lds.l @r15+, pr
	rts
	mov #2, r0
.Lcmp_greater:
	lds.l @r15+, pr
	rts
	mov #4, r0
.Lcmp_same:
	tst r2, r2
	bt .Lcmp_equal
	mov r2, r9		! the common sign class
	cmp/gt r3, r12
	bt .Lcmp_mag_greater
	cmp/gt r12, r3
	bt .Lcmp_mag_less
	mov r14, r4
	mov r14, r5
	bsr cmp4
	add #ACC1, r5
	tst r0, r0
	bf .Lcmp_mag_less
	mov r14, r5
	mov r14, r4
	bsr cmp4
	add #ACC1, r4
	tst r0, r0
	bf .Lcmp_mag_greater
.Lcmp_equal:
	lds.l @r15+, pr
	rts
	mov #1, r0
.Lcmp_mag_greater:
	cmp/pz r9
	bt .Lcmp_greater
	bra .Lcmp_less
	nop
.Lcmp_mag_less:
	cmp/pz r9
	bt .Lcmp_less
	bra .Lcmp_greater
	nop

! r0 = 0 for kind zero, else 1 or -1 by the sign r1.
sign_class:
	cmp/eq #KIND_ZERO, r0
	bt .Lsc_zero
	tst r1, r1
	bt .Lsc_pos
	rts
	mov #-1, r0
.Lsc_pos:
	rts
	mov #1, r0
.Lsc_zero:
	rts
	mov #0, r0

	.org 0x114A
slot16_compare:			! r4 a, r5 b (DecimalNumber): 4 greater, 2 less, 1 equal
	bra compare
	nop

	.org 0x114E
! r4 operand of size r6, r5 power: the exponent moves by n; r0 = 3 on overflow.
scale10:
	sts.l pr, @-r15
	mov r4, r8
	mov r5, r9
	mov r6, r10
	mov.l .Lsc_ram, r5
	bsr unpack
	nop
	mov r8, r4
	mov r10, r6
	mov.l .Lsc_ram, r5
	tst r0, r0
	bt .Lsc_finite
	bsr finish_kind
	nop
	bra .Lsc_ret
	mov #0, r0
.Lsc_finite:
	bsr finish
	add r9, r1
.Lsc_ret:
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lsc_ram:
	.long RAM

	.org 0x11B4
slot17_sign:			! r4 DecimalNumber: 4 positive, 2 negative, 1 zero
	bra sign_common
	mov #12, r6

	.org 0x11D0
slot18_wide_sign:		! r4 WideDecimal: as slot 17
	bra sign_common
	mov #14, r6

	.org 0x11EC
slot19_equal:			! r4 a, r5 b (DecimalNumber): 1 equal, 6 different
	sts.l pr, @-r15
	bsr compare
	nop
	lds.l @r15+, pr
	cmp/eq #1, r0
	bt .Leq_done
	mov #6, r0
.Leq_done:
	rts
	nop

	.org 0x1218
slot20_is_zero:			! r4 DecimalNumber: 1 zero, 6 not
	bra is_zero
	nop

	.org 0x122A
slot21_zero_by_exponent:	! r4 DecimalNumber: 1 finite with word 0, else 2
	mov.b @r4, r0
	and #0xF0, r0
	tst r0, r0
	bf .Lzbe_two
	mov.w @(10,r4), r0
	extu.w r0, r0
	tst r0, r0
	bf .Lzbe_two
	rts
	mov #1, r0
.Lzbe_two:
	rts
	mov #2, r0

	.org 0x1250
slot23_floor:			! r4 WideDecimal: greatest integer not above
	bra digits_op
	mov #2, r3

! The arc sine from 0.1 on (arc_asin: r8 the operand, r12 the sign, QU = z
! 10 with z = |x| / (1 + sqrt (1 - x^2)) in [0.05, 1), its scale -1 on the
! stack): z goes to atan_core's middle range as a Q value, without the trip
! through 23 digits and back.
asin_fast:
	add #4, r15
	mov r14, r4
	add #QU+4, r4
	mov.l .Laf_tenth, r5
	mov r14, r6
	add #QX, r6
	FAR qmul		! QX = z
	mov r8, r4
	bsr atan_q
	mov r12, r5
	mov.l .Laf_double, r0
	jmp @r0
	nop

! atan_core for the Q value t at QX (1/20 <= t < 1), sign r5, into the
! operand at r4.
atan_q:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r5, r11
	mov #0, r12		! not inverted
	mov #0, r10
	mov.l .Laf_ram, r14
	mov.l .Laf_mid, r0
	jmp @r0
	nop
	.balign 4
.Laf_tenth:
	.long q_tenth
.Laf_double:
	.long arc_atan_double
.Laf_ram:
	.long RAM
.Laf_mid:
	.long atan_mid_q
	POOL qmul
q_tenth:	! 0.1, its last bit rounded
	.long 0x00000000, 0x19999999, 0x9999999A

	.org 0x12D8
slot24_round:			! r4 WideDecimal: to an integer, half away from zero
	bra digits_op
	mov #3, r3

! The arc cosine for z = sqrt ((1 - x) / (1 + x)) from 0.1 to 1 (arc_root:
! QT = z 10, the scale of |x| still on the stack), as asin_fast does.
acos_fast:
	add #4, r15
	mov r14, r4
	add #QT+4, r4
	mov.l .Lcf_tenth, r5
	mov r14, r6
	add #QX, r6
	FAR qmul		! QX = z
	mov r8, r4
	bsr atan_q
	mov #0, r5
	mov.l .Lcf_double, r0
	jmp @r0
	nop
	.balign 4
.Lcf_tenth:
	.long q_tenth
.Lcf_double:
	.long arc_atan_double
	POOL qmul

	.org 0x1324
slot25_round_significant:	! r4 WideDecimal, r5 n: n - 1 digits, half away from zero
	bra digits_op
	mov #4, r3

! hyp_large's halving of E and 1/E (QU and QT); for cosh with n 0 (|x|
! below ln 10) also their sum, cosh itself, exact in Q, to the accumulator
! with r13 its exponent, and r0 = 1 (else 0): one conversion to BCD instead
! of two, a shift and an addition.
hyp_halves:
	sts.l pr, @-r15
	mov r14, r4
	add #QU+4, r4
	FAR q_half
	mov r14, r4
	add #QT+4, r4
	FAR q_half
	mov r9, r0
	cmp/eq #1, r0
	bf .Lhh_two
	tst r10, r10
	bf .Lhh_two
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	FAR q_add
	mov r14, r5
	add #QU+4, r5
	mov #0, r1
	FAR acc_from_q
	mov r1, r13
	lds.l @r15+, pr
	rts
	mov #1, r0
.Lhh_two:
	lds.l @r15+, pr
	rts
	mov #0, r0
	POOL q_half, q_add, acc_from_q

	.org 0x1394
slot27_wide_normalize:		! r4 WideDecimal
	bra normalize_common
	mov #14, r6

	.org 0x1404
slot26_round_significant_alt:	! r4 WideDecimal, r5 n: upward from a tenth at 10^(e - n)
	bra digits_op
	mov #5, r3

	.org 0x1420
slot28_exponent_value:		! r4 exponent word (host order) -> r0 its signed exponent
	sts.l pr, @-r15
	mov.w @r4, r0
	bsr bcd4bin
	extu.w r0, r4
	mov.w .Lev5000, r1
	cmp/hi r1, r0
	bf .Lev_pos
	sub r1, r0
.Lev_pos:
	mov.w .Lev1000, r1
	sub r1, r0
	lds.l @r15+, pr
	rts
	nop
.Lev5000:
	.word 5000
.Lev1000:
	.word 1000

	.org 0x1488
slot29_reserved:		! r4 DecimalNumber: nothing changes
	rts
	nop

! r4 exponent word: a word above 0x5000 loses 0x5000.
abs_word:
	mov.w @r4, r0
	extu.w r0, r0
	mov #0x50, r1
	shll8 r1
	cmp/hi r1, r0
	bf .Labs_store
	sub r1, r0
.Labs_store:
	rts
	mov.w r0, @r4

! r4 operand of size r6: 4 positive, 2 negative or not a number, 1 zero;
! an infinity by the sign of its word.
sign_common:
	mov.b @r4, r0
	and #0xF0, r0
	cmp/eq #0x40, r0
	bf .Lsg_number
	mov #0x50, r1
	shll8 r1
	mov r6, r0
	cmp/eq #12, r0
	bt/s .Lsg_word
	mov.w @(10,r4), r0
	mov.w @(12,r4), r0
.Lsg_word:
	extu.w r0, r0
	cmp/hi r1, r0
	bt .Lsg_neg
	rts
	mov #4, r0
.Lsg_number:
	sts.l pr, @-r15
	mov.l .Lram_sg, r5
	bsr unpack
	nop
	lds.l @r15+, pr
	cmp/eq #KIND_ZERO, r0
	bt .Lsg_ret
	tst r0, r0
	bf .Lsg_neg
	tst r2, r2
	bf .Lsg_neg
	rts
	mov #4, r0
.Lsg_neg:
	rts
	mov #2, r0
.Lsg_ret:
	rts
	nop

! r4 DecimalNumber: 1 zero, 6 anything else.
is_zero:
	sts.l pr, @-r15
	mov.l .Lram_sg, r5
	bsr unpack
	mov #12, r6
	lds.l @r15+, pr
	cmp/eq #KIND_ZERO, r0
	bt .Liz_ret
	mov #6, r0
.Liz_ret:
	rts
	nop
	.balign 4
.Lram_sg:
	.long RAM

	.org 0x151E
slot30_scale10:			! r4 DecimalNumber, r5 power: x = x 10^n; r0 3 on overflow
	bra scale10
	mov #12, r6

	.org 0x1522
! Clears nibbles r5 to 31 of the accumulator at r4; r0 = non-zero when a
! cleared digit was not zero. Keeps r4.
truncate:
	mov #0, r7
	mov #4, r6
	mov #0, r3
.Ltr_word:
	mov.l @r4, r1
	mov r5, r0
	sub r3, r0
	cmp/pl r0
	bt .Ltr_part
	or r1, r7
	bra .Ltr_store
	mov #0, r1
.Ltr_part:
	mov #8, r2
	cmp/ge r2, r0
	bt .Ltr_next
	shll2 r0
	neg r0, r0
	mov #-1, r2
	shld r0, r2		! the cleared nibbles
	mov r1, r0
	and r2, r0
	or r0, r7
	not r2, r2
	and r2, r1
.Ltr_store:
	mov.l r1, @r4
.Ltr_next:
	add #4, r4
	dt r6
	bf/s .Ltr_word
	add #8, r3
	add #-16, r4
	rts
	mov r7, r0

! Adds the digit r2 at nibble r5 (0 to 31) of the accumulator at r4.
add_digit:
	sts.l pr, @-r15
	mov.l .Ltr_ram5, r6
	mov #0, r0
	mov.l r0, @r6
	mov.l r0, @(4,r6)
	mov.l r0, @(8,r6)
	mov.l r0, @(12,r6)
	mov r5, r0
	shlr2 r0
	shlr r0
	shll2 r0
	add r6, r0		! the word holding nibble k
	mov r5, r1
	not r1, r1
	mov #7, r3
	and r3, r1		! 7 - (k mod 8)
	shll2 r1
	shld r1, r2
	mov.l r2, @r0
	mov r4, r5
	FCALL add4
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Ltr_ram5:
	.long RAM + ACC5

	.org 0x15F2
slot31_wide_scale10:		! r4 WideDecimal, r5 power
	bra scale10
	mov #14, r6

	.balign 4
! 1/(k+1) for k = 17 down to 0.
ln_coef:
	.long 0x00000000, 0x0E38E38E, 0x38E38E39
	.long 0x00000000, 0x0F0F0F0F, 0x0F0F0F0F
	.long 0x00000000, 0x10000000, 0x00000000
	.long 0x00000000, 0x11111111, 0x11111111
	.long 0x00000000, 0x12492492, 0x49249249
	.long 0x00000000, 0x13B13B13, 0xB13B13B1
	.long 0x00000000, 0x15555555, 0x55555555
	.long 0x00000000, 0x1745D174, 0x5D1745D1
	.long 0x00000000, 0x19999999, 0x9999999A
	.long 0x00000000, 0x1C71C71C, 0x71C71C72
	.long 0x00000000, 0x20000000, 0x00000000
	.long 0x00000000, 0x24924924, 0x92492492
	.long 0x00000000, 0x2AAAAAAA, 0xAAAAAAAB
	.long 0x00000000, 0x33333333, 0x33333333
	.long 0x00000000, 0x40000000, 0x00000000
	.long 0x00000000, 0x55555555, 0x55555555
	.long 0x00000000, 0x80000000, 0x00000000
	.long 0x00000001, 0x00000000, 0x00000000

	.org 0x16D2
slot32_from_short:		! r4 value, r5 DecimalNumber destination
	bra from_binary
	nop

	.balign 4
pi_over_1_8:	! pi / 180 x 100
	.long 0x00000001, 0xBECDE5DA, 0x115A9320
pi_over_2:	! and a fourth word: pi / 2 to 96 fraction bits
	.long 0x00000001, 0x921FB544, 0x42D18469, 0x898CC517
pi_over_180:
	.long 0x00000000, 0x0477D1A8, 0x94A74E45
pi_over_200:
	.long 0x00000000, 0x04056FE4, 0x85C9C672
pi_over_4:
	.long 0x00000000, 0xC90FDAA2, 0x2168C235
two_over_pi:
	.long 0x00000000, 0xA2F9836E, 0x4E44152A
q_one:
	.long 0x00000001, 0x00000000, 0x00000000
q_two:
	.long 0x00000002, 0x00000000, 0x00000000

	.org 0x1780
slot33_to_short:		! r4 DecimalNumber, r5 16-bit result (host order)
	sts.l pr, @-r15
	bsr to_binary
	nop
	mov.w .Lts_max, r1
	cmp/gt r1, r0
	bf .Lts_low
	mov r1, r0
.Lts_low:
	not r1, r1		! -32768
	cmp/ge r1, r0
	bt .Lts_store
	mov r1, r0
.Lts_store:
	lds.l @r15+, pr
	rts
	mov.w r0, @r5
.Lts_max:
	.word 32767

	.org 0x180C
slot36_reserved:		! r4, r5 WideDecimal: nothing changes
	rts
	nop

! r4 DecimalNumber -> r0 its integer part toward zero, saturated to 32 bits.
! Keeps r5.
to_binary:
	sts.l pr, @-r15
	mov.l r5, @-r15
	mov.l .Ltb_ram, r5
	mov #12, r6
	FCALL unpack
	mov #0, r3
	tst r0, r0
	bf .Ltb_ret
	cmp/pz r1
	bf .Ltb_ret
	mov.l .Ltb_max, r3
	mov #9, r0
	cmp/gt r0, r1
	bt .Ltb_sign
	! digits 1 to e + 1 from nibble 1 on
	mov.l .Ltb_ram, r5
	mov.l @r5, r6
	mov.l @(4,r5), r7
	mov #0, r3
	add #1, r1
.Ltb_digit:
	shll2 r6
	shll2 r6
	mov r7, r0
	shlr16 r0
	shlr8 r0
	shlr2 r0
	shlr2 r0
	or r0, r6
	shll2 r7
	shll2 r7
	mov r6, r0
	shlr16 r0
	shlr8 r0
	shlr2 r0
	shlr2 r0		! the next digit
	mov r3, r4		! r3 = r3 x 10 + digit, saturating
	mov.l .Ltb_tenth, r5
	cmp/hi r5, r4
	bt .Ltb_big
	shll2 r3
	add r4, r3
	shll r3
	clrt
	addc r0, r3
	bt .Ltb_big
	mov.l .Ltb_max, r5
	cmp/hi r5, r3
	bt .Ltb_big
	dt r1
	bf .Ltb_digit
	bra .Ltb_sign
	nop
.Ltb_big:
	mov.l .Ltb_max, r3
.Ltb_sign:
	tst r2, r2
	bt .Ltb_positive
	bra .Ltb_ret
	neg r3, r3
.Ltb_positive:
	cmp/pz r3		! 2^31 and more: the largest positive value
	bt .Ltb_ret
	mov.l .Ltb_max, r3
	add #-1, r3
.Ltb_ret:
	mov r3, r0
	mov.l @r15+, r5
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Ltb_ram:
	.long RAM
.Ltb_max:
	.long 0x80000000
.Ltb_tenth:
	.long 214748364

	.org 0x18BA
slot37_reserved:		! r4, r5 WideDecimal: nothing changes
	rts
	nop

! The digit operations on the WideDecimal at r4 (n in r5), chosen by r3:
! 0 integer part, 1 fractional part, 2 floor, 3 round, 4 round to n - 1
! significant digits, 5 round upward from a tenth at 10^(e - n).
digits_op:
	sts.l pr, @-r15
	mov r4, r8
	extu.w r5, r9
	mov r3, r10
	mov.l .Ldo_ram, r14
	mov r14, r5
	mov #14, r6
	FCALL unpack
	mov r1, r12
	mov r2, r13
	tst r0, r0
	bt .Ldo_finite
	mov r8, r4
	mov r14, r5
	FCALL finish_kind
	bra .Ldo_ret
	nop
.Ldo_finite:
	mov r10, r0
	cmp/eq #1, r0
	bt .Ldo_frac
	cmp/eq #2, r0
	bt .Ldo_floor
	cmp/eq #3, r0
	bt .Ldo_round
	cmp/eq #4, r0
	bt .Ldo_roundsig
	cmp/eq #5, r0
	bt .Ldo_alt
.Ldo_int:
	cmp/pz r12
	bt .Ldo_int_cut
	bra .Ldo_zero
	nop
.Ldo_int_cut:
	mov r12, r5
	bra .Ldo_cut
	add #2, r5
.Ldo_frac:
	cmp/pz r12
	bf .Ldo_finish
	mov r12, r5
	add #2, r5
	mov #32, r0
	cmp/ge r0, r5
	bt .Ldo_zero
	mov r14, r4
	LOAD4 r4, r0, r1, r2, r3
	add #ACC1, r4
	STORE4 r4, r0, r1, r2, r3
	bsr truncate
	nop
	mov r14, r4
	mov r14, r5
	mov r14, r6
	add #ACC1, r6
	FCALL sub4
	bra .Ldo_finish
	nop
.Ldo_floor:
	cmp/pz r12
	bt .Ldo_floor_int
	tst r13, r13
	bt .Ldo_zero
	mov.l .Ldo_one, r0	! -1
	mov.l r0, @r14
	mov #0, r0
	mov.l r0, @(4,r14)
	mov.l r0, @(8,r14)
	mov.l r0, @(12,r14)
	bra .Ldo_finish
	mov #0, r12
.Ldo_floor_int:
	mov r12, r5
	add #2, r5
	mov #32, r0
	cmp/ge r0, r5
	bt .Ldo_finish
	bsr truncate
	mov r14, r4
	tst r0, r0
	bt .Ldo_finish
	tst r13, r13
	bt .Ldo_finish
	mov r12, r5
	add #1, r5
	bra .Ldo_add
	mov #1, r2
.Ldo_round:
	mov #-1, r0
	cmp/ge r0, r12
	bf .Ldo_zero
	mov r12, r5
	bra .Ldo_add_cut
	add #2, r5
.Ldo_roundsig:
	mov r9, r5
	tst r5, r5
	bf .Ldo_add_cut
	bra .Ldo_add_cut
	mov #1, r5
.Ldo_alt:
	tst r13, r13
	bf .Ldo_undefined
	mov r9, r5
	add #1, r5
	cmp/pz r12
	bt .Ldo_alt_tenth
	mov.l @r14, r0
	mov.l .Ldo_one, r1
	cmp/eq r0, r1
	bf .Ldo_alt_short
	mov.l @(4,r14), r0
	mov.l @(8,r14), r1
	or r1, r0
	mov.l @(12,r14), r1
	or r1, r0
	tst r0, r0
	bt .Ldo_alt_tenth
.Ldo_alt_short:
	add #-1, r5
.Ldo_alt_tenth:
	add #1, r5
	mov #32, r0
	cmp/ge r0, r5
	bt .Ldo_finish
	mov r14, r4
	mov.l r5, @-r15
	bsr add_digit
	mov #9, r2
	mov.l @r15+, r5
	bra .Ldo_cut
	nop
.Ldo_add_cut:
	mov #32, r0
	cmp/ge r0, r5
	bt .Ldo_finish
	mov #5, r2
.Ldo_add:
	mov r14, r4
	mov.l r5, @-r15
	bsr add_digit
	nop
	mov.l @r15+, r5
	mov r10, r0
	cmp/eq #2, r0		! floor: the unit was added after the cut
	bt .Ldo_finish
.Ldo_cut:
	mov #32, r0
	cmp/ge r0, r5
	bt .Ldo_finish
	bsr truncate
	mov r14, r4
.Ldo_finish:
	mov r8, r4
	mov r14, r5
	mov r12, r1
	mov r13, r2
	FCALL finish
	bra .Ldo_ret
	nop
.Ldo_undefined:
	mov #KIND_SPECIAL, r0
	bra .Ldo_kind
	nop
.Ldo_zero:
	mov #KIND_ZERO, r0
.Ldo_kind:
	mov r8, r4
	mov #14, r6
	FCALL finish_kind
.Ldo_ret:
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Ldo_ram:
	.long RAM
.Ldo_one:
	.long 0x01000000
	.org 0x1A80
slot35_to_int:			! r4 DecimalNumber, r5 32-bit result (host order)
	sts.l pr, @-r15
	bsr to_binary
	nop
	lds.l @r15+, pr
	rts
	mov.l r0, @r5

	.balign 4
ln10:
	.long 0x00000002, 0x4D763776, 0xAAA2B05C
ln2:
	.long 0x00000000, 0xB17217F7, 0xD1CF79AC
log10e:
	.long 0x00000000, 0x6F2DEC54, 0x9B9438CB
log10e96:	! log10 e times 2^96
	.long 0x6F2DEC54, 0x9B9438CA, 0x9AADD558
k24:		! 2^175 / 10^24
	.long 0x9ABE14CD, 0x44753B52, 0xC4926A96

	.org 0x1B48
slot34_from_int:		! r4 value, r5 DecimalNumber destination
	bra from_binary
	nop

! QT = the square root of the Q value w > 0 at QX: w = 4^c w' with 1 <= w'
! < 4, y = 1 / sqrt w' from a line through the ends of [1, 2) or [2, 4) and
! five steps y = y (3 - w' y^2) / 2, then sqrt w = w' y 2^c. Uses QS, QP, ACC1.
qsqrt:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r14, @-r15
	mov.l .Lqq_ram, r14
	mov r14, r4
	add #QX+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	mov #0, r8
.Lqq_down:
	mov #3, r0
	cmp/hi r0, r1
	bf .Lqq_up
	mov #2, r9
.Lqq_d2:
	shlr r1
	rotcr r2
	rotcr r3
	dt r9
	bf .Lqq_d2
	bra .Lqq_down
	add #1, r8
.Lqq_up:
	tst r1, r1
	bf .Lqq_w
	mov #2, r9
.Lqq_u2:
	shll r3
	rotcl r2
	rotcl r1
	dt r9
	bf .Lqq_u2
	bra .Lqq_up
	add #-1, r8
.Lqq_w:
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov.l .Lqq_line1, r5	! y = a - b w'
	mov r1, r0
	cmp/eq #1, r0
	bt .Lqq_line
	mov.l .Lqq_line2, r5
.Lqq_line:
	mov r5, r9
	add #12, r5
	mov r14, r6
	add #QP, r6
	bsr qmul
	nop
	mov r14, r4
	add #QP+4, r4
	mov r9, r5
	bsr q_sub
	nop
	mov #4, r9		! four steps: the line is good to 4.4 bits, four steps to 2^-62
.Lqq_step:
	mov r14, r4
	add #QP+4, r4
	mov r4, r5
	mov r14, r6
	add #ACC1, r6
	bsr qmul		! y^2
	nop
	mov r14, r4
	add #QX+4, r4
	mov r14, r5
	add #ACC1+4, r5
	mov r14, r6
	add #ACC1, r6
	bsr qmul		! w' y^2
	nop
	mov r14, r4
	add #ACC1+4, r4
	mov.l .Lqq_three, r5
	bsr q_sub		! 3 - w' y^2
	nop
	mov r14, r4
	add #QP+4, r4
	mov r14, r5
	add #ACC1+4, r5
	mov r14, r6
	add #QP, r6
	bsr qmul
	nop
	mov r14, r4		! / 2
	add #QP+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	shlr r1
	rotcr r2
	rotcr r3
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	dt r9
	bf/s .Lqq_step
	mov.l r3, @(8,r4)
	mov r14, r4		! w' y 2^c
	add #QX+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QT, r6
	bsr qmul
	nop
	mov r14, r4
	add #QT+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
.Lqq_left:
	cmp/pl r8
	bf .Lqq_right
	shll r3
	rotcl r2
	rotcl r1
	bra .Lqq_left
	add #-1, r8
.Lqq_right:
	cmp/pz r8
	bt .Lqq_store
	shlr r1
	rotcr r2
	rotcr r3
	bra .Lqq_right
	add #1, r8
.Lqq_store:
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov.l @r15+, r14
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lqq_ram:
	.long RAM
.Lqq_line1:
	.long sqrt_line1
.Lqq_line2:
	.long sqrt_line2
.Lqq_three:
	.long q_three


! ---------------------------------------------------------------------------
! Elementary functions (slots 38 to 45, 47 to 58). They compute in binary
! fixed point: a Q value is three big-endian words, an integer word and 64
! fraction bits, kept in the RAM window's Q slots (16 bytes each, the value
! in the last 12, so that a product's overflow word has a place in the
! first). An argument is read from the BCD accumulator by q_from_acc, a
! result written back by acc_from_q, rounded to 16 significant digits (so
! that an exact result comes out exact whatever the last binary digits were)
! and packed; the API's narrowing then chops to 15 digits.
	.equ QX, 0x20
	.equ QS, 0x30
	.equ QP, 0x40
	.equ QT, 0x50
	.equ QU, 0x60
	.equ F_LOG10, 1		! log_core: common logarithm
	.equ F_ONEPLUS, 2	! log_core: of 1 + x
	.equ F_NATURAL, 1	! exp_core: e^x
	.equ F_MINUSONE, 2	! exp_core: 10^x - 1
	.equ F_NEGATE, 4	! exp_core: the result negative (the power)
	.equ F_KEEP, 8		! the result left in QT, its scale in QT's first word


! The power's logarithm when a is not within 10^-6 of 1: |log10 a| with 96
! fraction bits, for b log10 a near 1000 with b up to some 10^5, where the
! 64 bits of log_core leave y a few units of 10^-16 off. Entered from
! log_power with |a|'s digits in the accumulator and its exponent in r10;
! ends as log_core's F_KEEP does, the fourth fraction word at QU + 4. ln m (m = 2^k w, w r = 1 + v, the table's r) = k ln 2 - ln r + v
! - v^2 (1/2 - v/3 + ...), with m, ln 2, -ln r, v and v^2 to 96 bits; the
! series needs only 64 as v^2 < 2^-10. Work: ACC0 the sum, ACC1 v^2, QX
! m then v^2 (...), QS r, QP f r then the series, QU v (96 bits).
log_wide:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov.l .Llw_ram, r14
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QX+4, r6
	mov.l .Llw_q_from_acc, r0
	jsr @r0			! QX = m to 64 bits, its product left in ACC1
	nop
	mov.l .Llw_x_low, r0
	jsr @r0			! the next 32 bits at QX + 16
	nop
	mov r14, r4
	add #QX+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	mov.l @(12,r4), r5
	mov #0, r12		! k
.Llw_halve:
	mov #1, r0
	cmp/hi r0, r1
	bf .Llw_w
	shlr r1
	rotcr r2
	rotcr r3
	rotcr r5
	bra .Llw_halve
	add #1, r12
.Llw_w:
	mov #0, r0		! the sum (ACC0, four words) = 0
	mov.l r0, @r14
	mov.l r0, @(4,r14)
	mov.l r0, @(8,r14)
	mov.l r0, @(12,r14)
	mov #2, r13		! no v term when w = 1
	mov r2, r0
	or r3, r0
	or r5, r0
	tst r0, r0
	bt .Llw_to_sum
	mov.l .Llw_part2, r0
	jmp @r0
	nop
.Llw_to_sum:
	mov.l .Llw_part3, r0
	jmp @r0
	nop
	.balign 4
.Llw_ram:
	.long RAM
.Llw_q_from_acc:
	.long q_from_acc
.Llw_x_low:
	.long x_low_words
.Llw_part2:
	.long log_wide_v
.Llw_part3:
	.long log_wide_sum

	.org 0x1CF0
slot41_ln_one_plus:		! r4 WideDecimal: ln (1 + x)
	mov.l 1f, r0
	jmp @r0
	mov #F_ONEPLUS, r3
	.balign 4
1:	.long log_core

	.org 0x1D10
slot39_ln:			! r4 WideDecimal: natural logarithm
	mov.l 1f, r0
	jmp @r0
	mov #0, r3
	.balign 4
1:	.long log_core

	.org 0x1D54
slot40_log10_one_plus:		! r4 WideDecimal: log10 (1 + x)
	mov.l 1f, r0
	jmp @r0
	mov #F_LOG10|F_ONEPLUS, r3
	.balign 4
1:	.long log_core

! The product of two Q values at r4 and r5, all four words of its top: the
! slot at r6 gets the words of weight 2^64, 2^32, 1 and 2^-32 of a x b x
! 2^-64... that is, the Q product at r6 + 4 with its overflow word at r6
! (and a Q times a 96-bit fraction, at r6, taken as the words r6 to r6 + 8).
! The lowest word is computed only for its carry. r4 to r6 may overlap.
	.macro MAC x, y
	dmulu.l \x, \y
	sts macl, r0
	clrt
	addc r0, r1
	sts mach, r0
	addc r0, r2
	addc r7, r3
	.endm
	.macro NEXTCOL
	mov r2, r1
	mov r3, r2
	mov #0, r3
	.endm
qmul:
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l @r4, r8
	mov.l @(4,r4), r9
	mov.l @(8,r4), r10
	mov.l @r5, r11
	mov.l @(4,r5), r12
	mov.l @(8,r5), r13
	mov #0, r1
	mov #0, r2
	mov #0, r3
	mov #0, r7
	dmulu.l r10, r13
	sts mach, r1
	MAC r9, r13
	MAC r10, r12
	NEXTCOL
	MAC r8, r13
	MAC r9, r12
	MAC r10, r11
	mov.l r1, @(12,r6)
	NEXTCOL
	MAC r8, r12
	MAC r9, r11
	mov.l r1, @(8,r6)
	NEXTCOL
	MAC r8, r11
	mov.l r1, @(4,r6)
	mov.l r2, @r6
	mov.l @r15+, r13
	mov.l @r15+, r12
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	rts
	mov.l @r15+, r8

! QP = the polynomial with the r6 + 1 coefficients (Q values, highest
! degree first, r7 bytes apart) at r4 in the Q value s at r5, by Horner's
! rule: p = c + s p, or p = c - s p when r3 is 1.
horner:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov r7, r13
	mov r4, r8
	mov r5, r9
	mov r6, r10
	mov r3, r11
	mov.l .Lho_qp, r12
	mov.l @r8, r0
	mov.l r0, @(4,r12)
	mov.l @(4,r8), r0
	mov.l r0, @(8,r12)
	mov.l @(8,r8), r0
	mov.l r0, @(12,r12)
.Lho_step:
	add r13, r8
	mov r12, r4
	add #4, r4
	mov r9, r5
	mov r12, r6
	bsr qmul
	nop
	mov.l @(4,r12), r1
	mov.l @(8,r12), r2
	mov.l @(12,r12), r3
	mov.l @r8, r4
	mov.l @(4,r8), r5
	mov.l @(8,r8), r6
	tst r11, r11
	bf .Lho_sub
	clrt
	addc r3, r6
	addc r2, r5
	bra .Lho_store
	addc r1, r4
.Lho_sub:
	clrt
	subc r3, r6
	subc r2, r5
	subc r1, r4
.Lho_store:
	mov.l r4, @(4,r12)
	mov.l r5, @(8,r12)
	dt r10
	bf/s .Lho_step
	mov.l r6, @(12,r12)
	mov.l @r15+, r13
	mov.l @r15+, r12
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lho_qp:
	.long RAM + QP

! The Q value at r4 += the one at r5.
q_add:
	mov.l @(8,r4), r3
	mov.l @(8,r5), r0
	clrt
	addc r0, r3
	mov.l r3, @(8,r4)
	mov.l @(4,r4), r3
	mov.l @(4,r5), r0
	addc r0, r3
	mov.l r3, @(4,r4)
	mov.l @r4, r3
	mov.l @r5, r0
	addc r0, r3
	rts
	mov.l r3, @r4

! The Q value at r4 = |itself - the one at r5|; r0 = 1 when the difference
! was negative.
q_sub:
	mov.l @(8,r4), r3
	mov.l @(8,r5), r0
	clrt
	subc r0, r3
	mov.l @(4,r4), r2
	mov.l @(4,r5), r0
	subc r0, r2
	mov.l @r4, r1
	mov.l @r5, r0
	subc r0, r1
	movt r0
	tst r0, r0
	bt .Lqs_store
	clrt
	negc r3, r3
	negc r2, r2
	negc r1, r1
.Lqs_store:
	mov.l r3, @(8,r4)
	mov.l r2, @(4,r4)
	rts
	mov.l r1, @r4


	.org 0x1F22
slot38_log10:			! r4 WideDecimal: common logarithm
	mov.l 1f, r0
	jmp @r0
	mov #F_LOG10, r3
	.balign 4
1:	.long log_core

! The logarithms: r3 the flags above. A logarithm of 1 + u with |u| below
! 10^-2 comes from the series u (1 - u/2 + u^2/3 ...), so that it keeps its
! digits however small u is; any other argument m 10^e (1 <= m < 10) gives
! ln m + e ln 10.
log_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9
	mov.l .Llc_ram, r14
	bsr fn_unpack
	nop
	cmp/eq #KIND_FINITE, r0
	bt .Llc_finite
	cmp/eq #KIND_ZERO, r0
	bf .Llc_kind
	mov r9, r0
	tst #F_ONEPLUS, r0
	bf .Llc_zero		! ln (1 + 0) = 0
	bra .Llc_minus_inf	! ln 0
	nop
.Llc_kind:
	bra fn_settle
	nop
.Llc_finite:
	mov r9, r0
	tst #F_ONEPLUS, r0
	bt .Llc_plain
	mov #-3, r0
	cmp/gt r0, r10
	bf .Llc_series		! |x| < 10^-2
	bsr plus_one	! 1 + x
	nop
	cmp/eq #KIND_ZERO, r0
	bt .Llc_minus_inf
	tst r11, r11
	bf .Llc_undefined
	bra .Llc_general
	nop
.Llc_plain:
	tst r11, r11
	bf .Llc_undefined
	mov r10, r0		! exponent 0 or -1: maybe near 1
	add #1, r0
	mov #1, r1
	cmp/hi r1, r0
	bt .Llc_general
	mov #1, r11		! u = x - 1 = -(1 - x)
	bsr plus_one
	nop
	cmp/eq #KIND_ZERO, r0
	bt .Llc_zero
	mov #1, r0
	xor r0, r11
	mov #-3, r0
	cmp/gt r0, r10
	bf .Llc_series
	mov r9, r0		! the power, |u| < 1
	tst #F_KEEP, r0
	bt .Llc_not_near
	mov #-1, r0
	cmp/gt r0, r10
	bf log_near_one
.Llc_not_near:
	mov r8, r4		! not near 1: x again
	bsr fn_unpack
	nop
.Llc_general:
	! m = the digits as 1 <= m < 10
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QX+4, r6
	bsr q_from_acc
	nop
	bsr ln_kernel		! QT = ln m
	nop
	mov r9, r0
	tst #F_LOG10, r0
	bt .Llc_ln
	mov r14, r4		! log10: ln m x log10 e + e
	add #QT+4, r4
	mov.l .Llc_log10e, r5
	mov r14, r6
	add #QT, r6
	bsr qmul		! QT = log10 m
	nop
	mov r10, r0
	cmp/pz r0
	bt .Llc_e
	neg r0, r0
.Llc_e:
	mov r14, r1
	add #QP+4, r1
	mov #0, r2
	mov.l r0, @r1
	mov.l r2, @(4,r1)
	bra .Llc_sum
	mov.l r2, @(8,r1)
.Llc_ln:
	mov r10, r0		! ln: ln m + e ln 10
	cmp/pz r0
	bt .Llc_e2
	neg r0, r0
.Llc_e2:
	mov r14, r4
	add #QP+4, r4
	mov #0, r2
	mov.l r0, @r4
	mov.l r2, @(4,r4)
	mov.l r2, @(8,r4)
	mov.l .Llc_ln10, r5
	mov r14, r6
	add #QP, r6
	bsr qmul		! QP = |e| ln 10
	nop
.Llc_sum:
	mov r14, r4
	add #QT+4, r4
	mov r14, r5
	add #QP+4, r5
	mov #0, r11
	mov r10, r0
	cmp/pz r0
	bt .Llc_add
	bsr q_sub		! negative when |e| ln 10 is the larger
	nop
	bra .Llc_out
	mov r0, r11
.Llc_add:
	bsr q_add
	nop
.Llc_out:
	mov #0, r10
	bra .Llc_write
	nop
.Llc_series:
	! u = U 10^e with 1 <= U < 10: ln (1 + u) = U P(u) 10^e
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	bsr q_from_acc
	nop
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QS+4, r6		! |u|
	bsr q_from_acc
	nop
	mov.l .Llc_lncoef, r4
	mov r14, r5
	add #QS+4, r5
	mov #13, r6
	mov #1, r3
	sub r11, r3
	mov #12, r7
	bsr horner		! QP = P(u): alternating for u > 0
	nop
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QT, r6
	bsr qmul		! QT = U P(u)
	nop
	mov r9, r0
	tst #F_LOG10, r0
	bt .Llc_write
	mov r14, r4
	add #QT+4, r4
	mov.l .Llc_log10e, r5
	mov r14, r6
	add #QT, r6
	bsr qmul
	nop
.Llc_write:
	! QT x 10^r10, sign r11
	mov r9, r0
	tst #F_KEEP, r0
	bt .Llc_pack
	mov r14, r0		! for the power: the scale in QT's first word, the sign in QU's
	add #QT, r0
	mov.l r10, @r0
	bra fn_return
	mov.l r11, @(QU-QT,r0)
.Llc_pack:
	mov r8, r4
	mov r14, r5
	add #QT+4, r5
	mov r10, r1
	mov r11, r2
	bsr q_finish
	nop
	bra fn_return
	nop
.Llc_zero:
	mov r8, r4
	mov #14, r6
	FAR put_zero
	bra fn_return
	nop
.Llc_undefined:
	mov r8, r4
	FAR put_undefined
	bra fn_return
	nop
.Llc_minus_inf:
	mov r8, r4
	mov #14, r6
	FAR put_zero
	mov #0x40, r0
	mov.b r0, @r8
	mov.w .Llc_word_m1, r0
	mov.w r0, @(12,r8)
	bra fn_return
	nop
	.balign 4
.Llc_ram:
	.long RAM
.Llc_log10e:
	.long log10e
.Llc_ln10:
	.long ln10
.Llc_lncoef:
	.long ln_coef + 48	! 1/14
.Llc_word_m1:
	.word 0x6000

	.balign 4
! r_j near 1/(1 + (2j + 1)/32) to 8 bits, and -ln r_j to 64 bits.
ln_table:
	.long 0xF8000000, 0x0820AEC4, 0xF3A22238
	.long 0xEA000000, 0x1700D30A, 0xEAC0E0F4
	.long 0xDD000000, 0x25A2C219, 0x0D0273AE
	.long 0xD2000000, 0x32B4B5B9, 0xEE02FE45
	.long 0xC8000000, 0x3F3238D9, 0x6766F2FB
	.long 0xBF000000, 0x4AFBC1F3, 0x724D4E7D
	.long 0xB6000000, 0x5756F77D, 0x657CBE9B
	.long 0xAE000000, 0x62D8E6A2, 0x2CB7D28F
	.long 0xA7000000, 0x6D5BE811, 0x18A42549
	.long 0xA1000000, 0x76B9D521, 0x325856F5
	.long 0x9B000000, 0x8072D72D, 0x903D588C
	.long 0x95000000, 0x8A8E1FB7, 0x94B09134
	.long 0x90000000, 0x934B1089, 0xA6DC93C2
	.long 0x8B000000, 0x9C5710B8, 0xCBB73A43
	.long 0x86000000, 0xA5B7EB7C, 0xB860FB89
	.long 0x82000000, 0xAD7A02E1, 0xB24EFD32
	POOL put_zero, put_undefined
	.org 0x21BC
slot43_pow10_minus_one:		! r4 WideDecimal: 10^x - 1
	mov.l 1f, r0
	jmp @r0
	mov #F_MINUSONE, r3
	.balign 4
1:	.long exp_core

! The Q value at r6 = the accumulator at r4 times 10^-r1, where r1 is its
! exponent less the wanted scale (at most 6: the integer part has eight
! digits). Digits below 10^-24 fall away. ACC1 is the work area.
q_from_acc:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov r6, r8
	mov.l .Lqa_acc1, r9
	LOAD4 r4, r0, r2, r3, r5
	STORE4 r9, r0, r2, r3, r5
	mov r9, r4		! units at nibble 7: right by 6 - r1
	mov #6, r5
	sub r1, r5
	FAR shr_k
	mov.l @r9, r4		! the integer part, eight BCD digits
	shlr16 r4
	FAR bcd4bin
	mov.w .Lqa_10k, r1
	mul.l r0, r1
	sts macl, r10
	mov.l @r9, r4
	FAR bcd4bin
	add r0, r10
	! the 24 fraction digits G as six groups, G x 2^64 / 10^24 as G x k24 >> 111
	mov r9, r4
	add #4, r4
	mov r9, r5
	FAR to_groups
	mov.w .Lqa_10k, r7
	mov r9, r5
	FAR groups_to_binary
	mov.l r3, @r8
	mov.l r2, @(4,r8)
	mov.l r1, @(8,r8)
	mov r8, r4
	mov.l .Lqa_k24, r5
	mov r9, r6
	bsr qmul
	nop
	mov.l @r9, r1		! (P0 P1 P2) >> 15
	mov.l @(4,r9), r2
	mov.l @(8,r9), r3
	mov #17, r0
	shld r0, r1
	shld r0, r2
	mov.l @(4,r9), r5
	mov #-15, r0
	shld r0, r5
	or r5, r1
	shld r0, r3
	or r3, r2
	mov.l r10, @r8
	mov.l r1, @(4,r8)
	mov.l r2, @(8,r8)
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lqa_acc1:
	.long RAM + ACC1
.Lqa_k24:
	.long k24
.Lqa_10k:
	.word 10000

! The accumulator at RAM = the Q value at r5 times 10^r1: eight integer
! digits (the value is below 10^8) and 24 fraction digits; r1 = its
! exponent. Clobbers r0 to r7.
acc_from_q:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	add #6, r1
	mov.l r1, @-r15
	mov.l .Lac_ram, r12
	mov.l @(4,r5), r8	! the fraction
	mov.l @(8,r5), r9
	mov.l @r5, r4
	FAR split8	! the integer part
	mov.l r0, @r12
	mov #3, r11
	mov.l .Lac_1e8, r10
.Lac_word:
	add #4, r12
	dmulu.l r9, r10		! fraction x 10^8: the next eight digits on top
	sts macl, r9
	sts mach, r1
	dmulu.l r8, r10
	sts macl, r8
	clrt
	addc r1, r8
	sts mach, r4
	mov #0, r1
	addc r1, r4
	FAR split8
	dt r11
	bf/s .Lac_word
	mov.l r0, @r12
	mov.l @r15+, r1
	mov.l @r15+, r12
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lac_ram:
	.long RAM
.Lac_1e8:
	.long 100000000
	POOL shr_k, bcd4bin, to_groups, groups_to_binary, split8


	.org 0x2330
slot42_pow10:			! r4 WideDecimal: 10^x
	mov.l 1f, r0
	jmp @r0
	mov #0, r3
	.balign 4
1:	.long exp_core

! The exponentials: r3 the flags above. x (times log10 e for e^x) = n + f
! with n an integer and 0 <= f < 1 gives 10^f = e^(f ln 10) times 10^n.
! 10^x - 1 for |x| below 10^-2 comes from the series t (1 + t/2 + t^2/6 ...)
! with t = x ln 10, so that it keeps its digits however small x is.
exp_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9
	mov.l .Lec_ram, r14
	bsr fn_unpack
	nop
	cmp/eq #KIND_FINITE, r0
	bt .Lec_finite
	cmp/eq #KIND_ZERO, r0
	bf .Lec_kind
	mov r9, r0
	tst #F_MINUSONE, r0
	bf .Lec_zero		! 10^0 - 1
	bra .Lec_one
	nop
.Lec_kind:
	bra fn_settle
	nop
.Lec_finite:
	mov r9, r0
	tst #F_MINUSONE, r0
	bt .Lec_big
	mov #-3, r0
	cmp/gt r0, r10
	bf .Lec_series
.Lec_big:
	mov #3, r0
	cmp/gt r0, r10
	bf .Lec_range
	tst r11, r11		! |x| >= 10^4
	bt .Lec_over
	mov r9, r0
	tst #F_MINUSONE, r0
	bt .Lec_zero
	bra .Lec_minus_one
	nop
.Lec_range:
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QX+4, r6		! |x|
	bsr q_from_acc
	nop
	mov r9, r0
	tst #F_NATURAL, r0
	bt .Lec_split
	mov r14, r4		! |x| log10 e, the constant to 96 bits
	add #QX+4, r4
	mov.l .Lec_log10e96, r5
	mov r14, r6
	add #QX, r6
	bsr qmul
	nop
	mov r14, r0
	add #QX, r0
	mov.l @r0, r1
	mov.l @(4,r0), r2
	mov.l @(8,r0), r3
	mov.l r1, @(4,r0)
	mov.l r2, @(8,r0)
	mov.l r3, @(12,r0)
exp_tail:			! |y| in QX, its sign r11: 10^y as below
.Lec_split:
	mov r14, r0
	add #QX, r0
	mov.l @(4,r0), r10	! n
	mov.l @(8,r0), r2	! f
	mov.l @(12,r0), r3
	tst r11, r11
	bt .Lec_f
	neg r10, r10		! x < 0: n = -(int + 1), f = 1 - frac
	mov r2, r1
	or r3, r1
	tst r1, r1
	bt .Lec_f
	add #-1, r10
	clrt
	mov #0, r1
	negc r3, r3
	negc r2, r2
.Lec_f:
	mov #0, r1
	mov r14, r4
	add #QS+4, r4
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov.l .Lec_ln10, r5
	mov r14, r6
	add #QS, r6
	bsr qmul		! QS = f ln 10
	nop
	bsr exp_kernel	! QT = e^(f ln 10)
	nop
	mov #0, r11
	mov r9, r0
	tst #F_NEGATE, r0
	bt .Lec_sign
	mov #1, r11
.Lec_sign:
	mov r9, r0
	tst #F_MINUSONE, r0
	bt .Lec_write
	mov r8, r4		! 10^x - 1 = -(1 - 10^x), the subtraction in BCD
	mov r14, r5
	add #QT+4, r5
	mov r10, r1
	bsr acc_from_q
	nop
	mov r1, r10
	mov #1, r11
	bsr plus_one
	nop
	cmp/eq #KIND_ZERO, r0
	bt .Lec_zero
	mov #1, r0
	xor r0, r11
	mov r8, r4
	mov r10, r1
	mov r11, r2
	bsr round_finish
	nop
	bra fn_return
	nop
.Lec_series:
	! x = X 10^e with 1 <= X < 10, t = x ln 10: 10^x - 1 = X ln 10 P(t) 10^e
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	bsr q_from_acc
	nop
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QX+4, r6		! |x|
	bsr q_from_acc
	nop
	mov r14, r4
	add #QX+4, r4
	mov.l .Lec_ln10, r5
	mov r14, r6
	add #QX, r6
	bsr qmul		! QX = |t|
	nop
	mov.l .Lec_coef, r4
	mov r14, r5
	add #QX+4, r5
	mov #12, r6
	mov r11, r3		! alternating for t < 0
	mov #12, r7
	bsr horner		! QP = P(t)
	nop
	mov r14, r4
	add #QU+4, r4
	mov.l .Lec_ln10, r5
	mov r14, r6
	add #QT, r6
	bsr qmul		! QT = X ln 10
	nop
	mov r14, r4
	add #QT+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QT, r6
	bsr qmul
	nop
.Lec_write:
	mov r9, r0
	tst #F_KEEP, r0
	bf .Lec_keep
	mov r8, r4
	mov r14, r5
	add #QT+4, r5
	mov r10, r1
	mov r11, r2
	bsr q_finish
	nop
	bra fn_return
	nop
.Lec_keep:
	mov r14, r0		! for the hyperbolic functions: n in QT's first word
	add #QT, r0
	bra fn_return
	mov.l r10, @r0
.Lec_over:
	mov r8, r4
	mov #14, r6
	FAR put_overflow
	bra fn_return
	nop
.Lec_zero:
	mov r8, r4
	mov #14, r6
	FAR put_zero
	bra fn_return
	nop
.Lec_minus_one:
	mov #1, r11
.Lec_one:
	mov r14, r4
	FAR clear4
	mov.l .Lec_digit1, r0
	mov.l r0, @r14
	mov r8, r4
	mov r14, r5
	mov #0, r1
	mov r11, r2
	mov #14, r6
	FAR finish
	bra fn_return
	nop
	.balign 4
.Lec_ram:
	.long RAM
.Lec_log10e96:
	.long log10e96
.Lec_ln10:
	.long ln10
.Lec_coef:
	.long exp_coef + 72	! 1/13!
.Lec_digit1:
	.long 0x01000000

! The operand at r4 = the Q value at r5 times 10^r1, negative when r2 is 1.
q_finish:
	sts.l pr, @-r15
	mov.l r4, @-r15
	mov.l r2, @-r15
	bsr acc_from_q
	nop
	mov.l @r15+, r2
	mov.l @r15+, r4
	lds.l @r15+, pr
! The operand at r4 = the accumulator at RAM (exponent r1, sign r2), its
! digits rounded half up to 16 significant ones: a result within half a
! unit of the 16th digit of a value of 15 digits comes out on it, so exact
! results come out exact, and the API's chop to 15 digits stays within one
! unit of the true value.
round_finish:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov r4, r8
	mov r2, r9
	mov.l .Lrf_ram, r10
	mov r10, r5
	FAR norm
	cmp/eq #KIND_ZERO, r0
	bt .Lrf_pack
	mov.l r1, @-r15
	mov r10, r4		! + 5 at nibble 17, then nibbles 17 to 31 cleared
	mov r10, r5
	mov.l .Lrf_half, r6
	FAR add4
	mov.l @(8,r10), r0
	mov.l .Lrf_mask, r1
	and r1, r0
	mov.l r0, @(8,r10)
	mov #0, r0
	mov.l r0, @(12,r10)
	mov.l @r15+, r1
.Lrf_pack:
	mov r8, r4
	mov r10, r5
	mov r9, r2
	mov #14, r6
	FAR finish
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lrf_ram:
	.long RAM
.Lrf_half:
	.long round_half
.Lrf_mask:
	.long 0xF0000000
round_half:
	.long 0, 0, 0x05000000, 0
	POOL put_overflow, put_zero, clear4, finish, norm, add4

! The power's logarithm of x = 1 + u with 10^-2 <= |u| < 0.18 (u in the
! accumulator, exponent r10, sign r11): ln x = 2 z (1 + z^2/3 + z^4/5 + ...)
! with z = u / (2 + u), |z| < 0.1 (nine terms), z read as X / (2 + u) 10^r10
! so that it keeps its digits relative to itself. ln m + e ln 10 would leave
! ln x an absolute error of some 10^-19, too much relative to ln x for the
! power's y near 1000. Ends at log_core's writing of QT at scale r10, sign
! r11; a larger u goes back to log_core's general path.
log_near_one:
	mov #-1, r0
	cmp/eq r0, r10
	bf .Lln_go
	mov.l @r14, r0		! |u| from 0.1: on when its first two digits are below 18
	shlr16 r0
	shlr2 r0
	shlr2 r0
	mov #0x18, r1
	cmp/hs r1, r0
	bf .Lln_go
	bra .Llc_not_near
	nop
.Lln_go:
	mov r14, r4
	mov #0, r1
	mov r14, r6
	bsr q_from_acc		! QU = X, |u| = X 10^r10
	add #QU+4, r6
	mov r14, r4
	mov r10, r1
	mov r14, r6
	bsr q_from_acc		! QS = |u|
	add #QS+4, r6
	mov.l .Lln_q2, r0	! QP = 2 + u
	mov r14, r4
	add #QP+4, r4
	mov.l @r0, r1
	mov.l r1, @r4
	mov.l @(4,r0), r1
	mov.l r1, @(4,r4)
	mov.l @(8,r0), r1
	mov.l r1, @(8,r4)
	mov r14, r5
	tst r11, r11
	bf/s .Lln_minus
	add #QS+4, r5
	bsr q_add
	nop
	bra .Lln_recip
	nop
.Lln_minus:
	FAR q_sub
.Lln_recip:
	mov r14, r4
	add #QP+4, r4
	FAR qrecip		! QT = 1 / (2 + u)
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	bsr qmul		! QU = X / (2 + u) = |z| 10^-r10
	add #QU, r6
	mov r14, r4
	add #QS+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r4, r6
	bsr qmul		! QS = |z|
	add #-4, r6
	mov r14, r4
	add #QS+4, r4
	mov r4, r5
	mov r4, r6
	bsr qmul		! QS = z^2
	add #-4, r6
	mov.l .Lln_coef, r4	! 1/17, 1/15, ..., 1/1
	mov r14, r5
	add #QS+4, r5
	mov #8, r6
	mov #0, r3
	bsr horner		! QP = P(z^2)
	mov #24, r7
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	bsr qmul		! QT = |z| P 10^-r10
	add #QT, r6
	mov r14, r4
	add #QT+4, r4
	bsr q_add		! twice
	mov r4, r5
	mov.l .Lln_log10e, r5
	mov r14, r4
	add #QT+4, r4
	mov r4, r6
	bsr qmul		! log10
	add #-4, r6
	bra .Llc_write
	nop
	.balign 4
.Lln_q2:
	.long q_two
.Lln_coef:
	.long ln_coef + 12
.Lln_log10e:
	.long log10e
	POOL q_sub, qrecip


	.org 0x2678
slot44_exp:			! r4 WideDecimal: e^x
	mov.l 1f, r0
	jmp @r0
	mov #F_NATURAL, r3
	.balign 4
1:	.long exp_core

! QT = ln m for the Q value 1 <= m < 10 at QX: m = 2^k w with 1 <= w < 2,
! w r = 1 + v with the table's r near 1 / w (|v| <= 1/32), and
! ln m = k ln 2 - ln r + v P(v), P(v) = 1 - v/2 + v^2/3 ...
ln_kernel:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r14, @-r15
	mov.l .Llk_ram, r14
	mov r14, r4
	add #QX+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	mov #0, r8		! k
.Llk_halve:
	mov #1, r0
	cmp/hi r0, r1
	bf .Llk_w
	shlr r1
	rotcr r2
	rotcr r3
	bra .Llk_halve
	add #1, r8
.Llk_w:
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov r2, r0		! m a power of two: k ln 2 alone, so that ln 1 = 0
	or r3, r0
	tst r0, r0
	bf .Llk_table_entry
	mov #0, r10
	mov r14, r4
	add #QT+4, r4
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	mov r14, r4
	add #QP+4, r4
	mov.l r0, @r4
	mov.l r0, @(4,r4)
	bra .Llk_k
	mov.l r0, @(8,r4)
.Llk_table_entry:
	mov r2, r0		! the table entry of the top four fraction bits
	shlr16 r0
	shlr8 r0
	shlr2 r0
	shlr2 r0
	mov r0, r9
	shll r0
	add r9, r0
	shll2 r0
	mov.l .Llk_table, r9
	add r0, r9		! r9: r, -ln r
	mov r14, r5
	add #QS+4, r5
	mov #0, r0
	mov.l r0, @r5
	mov.l @r9, r1
	mov.l r1, @(4,r5)
	mov.l r0, @(8,r5)
	mov r14, r6
	add #QX, r6
	bsr qmul		! QX = w r = 1 + v
	nop
	mov r14, r4
	add #QX+4, r4
	mov.l @r4, r0
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	mov #0, r10		! sign of v
	tst r0, r0
	bf .Llk_v
	mov #1, r10
	clrt
	negc r3, r3
	negc r2, r2
.Llk_v:
	mov r14, r5
	add #QS+4, r5
	mov #0, r0
	mov.l r0, @r5
	mov.l r2, @(4,r5)
	mov.l r3, @(8,r5)	! QS = |v|
	mov.l .Llk_coef, r4
	mov #13, r6
	mov #1, r3
	sub r10, r3
	mov #12, r7
	bsr horner		! QP = P(v)
	nop
	mov r14, r4
	add #QS+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QP, r6
	bsr qmul		! QP = |v| P(v)
	nop
	mov r14, r4		! QT = -ln r + k ln 2
	add #QT+4, r4
	mov #0, r0
	mov.l r0, @r4
	mov.l @(4,r9), r0
	mov.l r0, @(4,r4)
	mov.l @(8,r9), r0
	mov.l r0, @(8,r4)
.Llk_k:
	tst r8, r8
	bt .Llk_v_term
.Llk_ln2:
	mov r14, r4
	add #QT+4, r4
	mov.l .Llk_ln2c, r5
	bsr q_add
	nop
	dt r8
	bf .Llk_ln2
.Llk_v_term:
	mov r14, r4
	add #QT+4, r4
	mov r14, r5
	add #QP+4, r5
	tst r10, r10
	bf .Llk_minus
	bsr q_add
	nop
	bra .Llk_ret
	nop
.Llk_minus:
	bsr q_sub
	nop
.Llk_ret:
	mov.l @r15+, r14
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Llk_ram:
	.long RAM
.Llk_table:
	.long ln_table
.Llk_coef:
	.long ln_coef + 48	! 1/14
.Llk_ln2c:
	.long ln2

! QT = e^t for the Q value 0 <= t < 2.31 at QS: t = j/8 + s with s < 1/8,
! e^t = e^(j/8) (1 + s + s^2/2 + ... + s^12/12!).
exp_kernel:
	sts.l pr, @-r15
	mov.l r14, @-r15
	mov.l .Lek_ram, r14
	mov r14, r4
	add #QS+4, r4
	mov.l @r4, r0		! j = 8 int + the top three fraction bits
	shll2 r0
	shll r0
	mov.l @(4,r4), r1
	mov r1, r2
	shlr16 r2
	shlr8 r2
	shlr2 r2
	shlr2 r2
	shlr r2
	add r2, r0
	mov.l r0, @-r15
	mov.l .Lek_mask, r2
	and r2, r1
	mov.l r1, @(4,r4)
	mov #0, r0
	mov.l r0, @r4
	mov.l .Lek_coef, r4
	mov r14, r5
	add #QS+4, r5
	mov #12, r6
	mov #0, r3
	mov #12, r7
	bsr horner
	nop
	mov.l @r15+, r0
	mov r0, r1
	shll r0
	add r1, r0
	shll2 r0
	mov.l .Lek_table, r5
	add r0, r5
	mov r14, r4
	add #QP+4, r4
	mov r14, r6
	add #QT, r6
	bsr qmul
	nop
	mov.l @r15+, r14
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lek_ram:
	.long RAM
.Lek_mask:
	.long 0x1FFFFFFF
.Lek_coef:
	.long exp_coef + 84	! 1/12!
.Lek_table:
	.long exp_table

! The Q value at r5 (with r3 its fourth word, of weight 2^-96) times the
! 96-bit fraction at r4: the integer word at r6, three fraction words after.
qmul_f3:
	sts.l pr, @-r15
	mov.l r3, @-r15
	mov.l r4, @-r15
	bsr qmul
	mov.l r6, @-r15
	mov.l @r15+, r6
	mov.l @r15+, r4
	mov.l @r15+, r3
	mov.l @r4, r0
	dmulu.l r0, r3
	sts mach, r1
	mov #0, r2
	mov.l @(12,r6), r0
	clrt
	addc r1, r0
	mov.l r0, @(12,r6)
	mov.l @(8,r6), r0
	addc r2, r0
	mov.l r0, @(8,r6)
	mov.l @(4,r6), r0
	addc r2, r0
	mov.l r0, @(4,r6)
	mov.l @r6, r0
	addc r2, r0
	lds.l @r15+, pr
	rts
	mov.l r0, @r6

	.org 0x2876
slot46_reserved:		! r4, r5 WideDecimal: nothing changes
	rts
	nop

	.org 0x2882
slot45_power:			! r4 a, r5 b (WideDecimal): a = a^b
	mov.l .Lpower_core, r0
	jmp @r0
	nop
	.balign 4
.Lpower_core:
	.long power_core



! The power's B |L| (QX, from B at r4 and L at r5), with the logarithm's
! fourth word (zero but from log_wide).
pw_mul:
	mov r14, r0
	add #QU, r0
	mov.l @(4,r0), r3
	mov.l .Lpm_qmul_f3, r0
	jmp @r0
	nop

! The power's logarithm (flags in r3, a at r4, |a|'s digits in the
! accumulator, its exponent in r10): log_core's series within 10^-6 of 1,
! where it keeps its digits relative to the small logarithm (log_wide's
! absolute 2^-96 would not do for the b of some 10^9 that y near 1000 takes
! there); log_wide anywhere else.
log_power:
	mov.l @r14, r1		! the first seven digits
	tst r10, r10
	bf .Llp_below
	mov.l .Llp_101, r0
	cmp/hs r0, r1
	bt .Llp_wide
	bra .Llp_core		! 1 <= a < 1.000001
	nop
.Llp_below:
	mov #-1, r0
	cmp/eq r0, r10
	bf .Llp_wide
	mov.l .Llp_099, r0
	cmp/hi r0, r1
	bt .Llp_core		! 0.999999 < a < 1
	cmp/eq r0, r1
	bf .Llp_wide
	mov.l @(4,r14), r0
	mov.l @(8,r14), r1
	or r1, r0
	mov.l @(12,r14), r1
	or r1, r0
	tst r0, r0
	bf .Llp_core
.Llp_wide:
	mov.l .Llp_wide_at, r0
	jmp @r0
	nop
.Llp_core:
	sts.l pr, @-r15
	mov.l .Llp_core_at, r0
	jsr @r0
	nop
	mov r14, r0		! no fourth word
	add #QU, r0
	mov #0, r1
	mov.l r1, @(4,r0)
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lpm_qmul_f3:
	.long qmul_f3
.Llp_101:
	.long 0x01000001
.Llp_099:
	.long 0x09999990
.Llp_wide_at:
	.long log_wide
.Llp_core_at:
	.long log_core

	.org 0x2910
slot47_sin:			! r4 WideDecimal, r5 angle unit: sine
	mov.l 1f, r0
	jmp @r0
	mov #0, r3
	.balign 4
1:	.long trig_core

	.org 0x2920
! The accumulator at r14 (exponent r10, sign r11) = 1 + itself, or k +
! itself for plus_int with k (0 to 999) in r3; r0 its kind (zero or finite),
! r10 and r11 updated. Keeps r8, r9, r12 to r14.
plus_one:
	mov #1, r3
plus_int:
	sts.l pr, @-r15
	mov.l r3, @-r15
	mov #30, r0
	cmp/gt r0, r10
	bt .Lpo_done		! k lies below the guard digits
	mov #2, r0
	cmp/ge r0, r10
	bt .Lpo_aligned
	mov r14, r4		! the digits move right so that k's hundreds have a place
	mov #2, r5
	sub r10, r5
	FAR shr_k
	mov #2, r10
.Lpo_aligned:
	mov r14, r4
	add #ACC1, r4
	FAR clear4
	mov.l @r15, r4		! k's digits, units at nibble 3, moved to nibble 1 + e
	FAR bin2bcd4
	shll16 r0
	mov r14, r4
	add #ACC1, r4
	mov.l r0, @r4
	mov r10, r5
	add #-2, r5
	FAR shr_k
	tst r11, r11
	bf .Lpo_minus
	mov r14, r4
	mov r14, r5
	mov r14, r6
	add #ACC1, r6
	FAR add4
	bra .Lpo_norm
	nop
.Lpo_minus:
	mov r14, r4
	mov r14, r5
	add #ACC1, r5
	FAR cmp4
	tst r0, r0
	bt .Lpo_above
	mov #0, r11		! |x| < 1: 1 - |x|
	mov r14, r4
	mov r14, r5
	add #ACC1, r5
	mov r14, r6
	FAR sub4
	bra .Lpo_norm
	nop
.Lpo_above:
	mov r14, r4		! |x| >= 1: -(|x| - 1)
	mov r14, r5
	mov r14, r6
	add #ACC1, r6
	FAR sub4
.Lpo_norm:
	mov r10, r1
	mov r14, r5
	FAR norm
	mov r1, r10
.Lpo_ret:
	add #4, r15
	lds.l @r15+, pr
	rts
	nop
.Lpo_done:
	bra .Lpo_ret
	mov #KIND_FINITE, r0
! r8 the operand: unpacked into the accumulator at r14; r0 its kind, r10
! the exponent, r11 the sign.
fn_unpack:
	sts.l pr, @-r15
	mov r8, r4
	mov r14, r5
	mov #14, r6
	FAR unpack
	mov r1, r10
	mov r2, r11
	lds.l @r15+, pr
	rts
	nop

! A special or bad operand of an elementary function (r0 its kind): bad
! digits give error value 254, anything else undefined.
fn_settle:
	mov r8, r4
	mov #14, r6
	cmp/eq #KIND_INVALID, r0
	bf .Lfs_undefined
	FAR put_bad
	bra fn_return
	nop
.Lfs_undefined:
	FAR put_undefined
fn_return:
	mov.l @r15+, r14
	mov.l @r15+, r13
	mov.l @r15+, r12
	mov.l @r15+, r11
	mov.l @r15+, r10
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop




! a^b = 10^y with y = b log10 |a|, negative for a negative a and an odd b
! (the API passes a negative a only with an integral b). The logarithm comes
! as Q x 10^s, so that it keeps its digits when a is near 1; y is scaled in
! BCD and read back as a Q value.
power_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r5, r12
	mov.l .Lpw_ram, r14
	mov #0, r9
	mov r12, r4		! b
	mov r14, r5
	mov #14, r6
	FAR unpack
	cmp/eq #KIND_FINITE, r0
	bt .Lpw_b
	cmp/eq #KIND_ZERO, r0
	bf .Lpw_kind
	bra .Lpw_one
	nop
.Lpw_kind:
	bra fn_settle
	nop
.Lpw_b:
	mov r1, r10		! eb, sb
	mov r2, r11
	mov #0, r13		! b odd: its units digit, at nibble 1 + eb
	mov #22, r0
	cmp/hi r0, r10		! also eb < 0
	bt .Lpw_bq
	mov r10, r0
	add #1, r0
	mov r0, r1
	shlr2 r1
	shlr r1
	shll2 r1
	add r14, r1
	mov.l @r1, r1
	and #7, r0
	mov #7, r2
	sub r0, r2
	shll2 r2
	neg r2, r2
	shld r2, r1
	mov #1, r0
	and r0, r1
	mov r1, r13
.Lpw_bq:
	! B = |b| 10^-(eb + 1) as a 96-bit fraction: its 24 digits G x 2^96 / 10^24
	LOAD4 r14, r0, r1, r2, r3
	SHL4 r0, r1, r2, r3, r4
	mov r14, r5
	add #ACC1, r5
	STORE4 r5, r0, r1, r2, r3
	mov r5, r4
	FAR to_groups
	mov r14, r5
	add #ACC1, r5
	mov #100, r7
	mulu.w r7, r7
	sts macl, r7		! 10000
	FAR groups_to_binary
	mov r14, r4
	add #QS+4, r4
	mov.l r3, @r4
	mov.l r2, @(4,r4)
	mov.l r1, @(8,r4)
	mov.l .Lpw_k24, r5
	mov r14, r6
	add #QS, r6
	bsr qmul		! (G k24) >> 111 to 96 bits: (P0 P1 P2 P3) >> 15
	nop
	mov r14, r0
	add #QS, r0
	mov #17, r7
	mov #-15, r6
	mov.l @r0, r1
	shld r7, r1
	mov.l @(4,r0), r2
	mov r2, r3
	shld r6, r3
	or r3, r1
	mov.l r1, @(4,r0)
	shld r7, r2
	mov.l @(8,r0), r3
	mov r3, r4
	shld r6, r4
	or r4, r2
	mov.l r2, @(8,r0)
	shld r7, r3
	mov.l @(12,r0), r4
	shld r6, r4
	or r4, r3
	mov.l r3, @(12,r0)
	add #1, r10		! b = B 10^(eb + 1)
	mov r14, r0
	add #QS+4, r0
	mov.l @r0, r1
	mov.l r1, @-r15
	mov.l @(4,r0), r1
	mov.l r1, @-r15
	mov.l @(8,r0), r1
	mov.l r1, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	bsr fn_unpack		! a
	nop
	cmp/eq #KIND_FINITE, r0
	bt .Lpw_a
	mov.l @r15, r1		! sb
	add #20, r15
	cmp/eq #KIND_ZERO, r0
	bf .Lpw_kind
	bra .Lpw_zero_base	! 0^b: 0 for b > 0
	mov r1, r0
.Lpw_a:
	tst r11, r11		! |a|, the sign kept for the result
	bt .Lpw_abs
	mov.w @(12,r8), r0
	mov.w .Lpw_5000, r1
	sub r1, r0
	mov.w r0, @(12,r8)
	tst r13, r13
	bt .Lpw_abs
	mov #F_NEGATE, r9
.Lpw_abs:
	mov.l @r14, r0		! |a| = 1: 1
	mov.l .Lpw_digit1, r1
	cmp/eq r0, r1
	bf .Lpw_log
	mov.l @(4,r14), r0
	mov.l @(8,r14), r1
	or r1, r0
	mov.l @(12,r14), r1
	or r1, r0
	or r10, r0
	tst r0, r0
	bf .Lpw_log
	add #20, r15
	bra .Lpw_one_signed
	nop
.Lpw_log:
	mov r8, r4
	mov #F_LOG10|F_KEEP, r3
	bsr log_power		! QT = |log10 |a|| x 10^s
	nop
	mov.l @r15+, r11	! sb
	mov.l @r15+, r10	! eb
	mov r14, r4		! QS = B
	add #QS+4, r4
	mov.l @r15+, r0
	mov.l r0, @(8,r4)
	mov.l @r15+, r0
	mov.l r0, @(4,r4)
	mov.l @r15+, r0
	mov.l r0, @r4
	mov r14, r0
	add #QT, r0
	mov.l @r0, r1		! s
	add r1, r10
	mov.l @(QU-QT,r0), r1	! sign of the logarithm
	xor r1, r11
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QX, r6
	bsr pw_mul		! QX = B |L|: int P0, fraction P1 P2 P3
	nop
	cmp/pz r10
	bf .Lpw_scale_bcd
	! y = B |L| 10^(eb + 1 + s) with the scale at least 0: times 10^scale
	! in binary, from all 96 fraction bits, so that y keeps 64 of them
	mov r14, r5
	add #QX, r5
	mov.l @r5, r4
	mov #8, r0
	cmp/gt r0, r10
	bt .Lpw_huge		! y >= 10^8 B |L| >= 4 10^4
	mov #4, r0
	cmp/gt r0, r10
	bf .Lpw_times
	tst r4, r4
	bf .Lpw_huge		! B |L| >= 1, scale >= 5
.Lpw_times:
	mov #1, r6		! m = 10^scale
	tst r10, r10
	bt .Lpw_m
	mov #10, r0
.Lpw_m10:
	mul.l r0, r6
	dt r10
	bf/s .Lpw_m10
	sts macl, r6
.Lpw_m:
	mov.l @(12,r5), r3
	dmulu.l r3, r6
	sts mach, r7		! carry into P2
	mov.l @(8,r5), r3
	dmulu.l r3, r6
	sts macl, r3
	clrt
	addc r7, r3
	sts mach, r7
	mov #0, r0
	addc r0, r7
	mov.l @(4,r5), r2
	dmulu.l r2, r6
	sts macl, r2
	clrt
	addc r7, r2
	sts mach, r7
	mov #0, r0
	addc r0, r7
	mul.l r4, r6
	sts macl, r1
	add r7, r1
	mov.l r1, @(4,r5)
	mov.l r2, @(8,r5)
	bra exp_tail
	mov.l r3, @(12,r5)
.Lpw_scale_bcd:
	mov r14, r5
	add #QX, r5
	mov.l @(8,r5), r0
	mov.l r0, @(12,r5)
	mov.l @(4,r5), r0
	mov.l r0, @(8,r5)
	mov.l @r5, r0
	mov.l r0, @(4,r5)
	add #4, r5
	mov r10, r1
	bsr acc_from_q		! |y| = QX 10^(eb + s), in BCD
	nop
	mov r14, r5
	FAR norm
	cmp/eq #KIND_ZERO, r0
	bt .Lpw_one_signed
	mov #3, r0
	cmp/gt r0, r1
	bt .Lpw_huge
	mov r14, r4
	mov r14, r6
	add #QX+4, r6
	bsr q_from_acc
	nop
	bra exp_tail
	nop
.Lpw_huge:
	tst r11, r11		! |y| >= 10^4
	bt .Lpw_over
	mov #0, r0
.Lpw_zero_base:
	mov r8, r4
	mov #14, r6
	tst r0, r0
	bf .Lpw_undefined
	FAR put_zero
	bra fn_return
	nop
.Lpw_undefined:
	FAR put_undefined
	bra fn_return
	nop
.Lpw_over:
	mov r8, r4
	mov #14, r6
	FAR put_overflow
	bra fn_return
	nop
.Lpw_one_signed:
	mov r9, r0		! y = 0: 1 or -1
	shlr2 r0
	and #1, r0
	mov r0, r11
	bra .Lpw_write_one
	nop
.Lpw_one:
	mov #0, r11
.Lpw_write_one:
	mov r14, r4
	FAR clear4
	mov.l .Lpw_digit1, r0
	mov.l r0, @r14
	mov r8, r4
	mov r14, r5
	mov #0, r1
	mov r11, r2
	mov #14, r6
	FAR finish
	bra fn_return
	nop
	.balign 4
.Lpw_ram:
	.long RAM
.Lpw_digit1:
	.long 0x01000000
.Lpw_k24:
	.long k24
.Lpw_5000:
	.word 0x5000
	POOL shr_k, clear4, bin2bcd4, add4, cmp4, sub4, norm, unpack, put_bad, put_undefined, to_groups, groups_to_binary, put_zero, put_overflow, finish

	.org 0x2CDC
slot56_asinh:			! r4 WideDecimal: inverse hyperbolic sine
	bra ahyp_core
	mov #0, r3
slot57_acosh:			! inverse hyperbolic cosine, x >= 1
	bra ahyp_core
	mov #1, r3

! The inverse hyperbolic sine and cosine through ln (1 + u), so that x near
! 0 (asinh) and near 1 (acosh) keep their digits: for asinh u = |x| +
! x^2 / (1 + sqrt (x^2 + 1)), for acosh u = (x - 1) + sqrt ((x - 1)(x + 1)) with
! x - 1 exact. From 10^100 on, ln |x| + ln 2 (the rest lies below 10^-200).
! The steps run on whole wide decimals: the operand and the RAM window's
! last 14 bytes (T). r3: 0 asinh, 1 acosh.
ahyp_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9
	mov.l .Lay_ram, r14
	FAR fn_unpack
	cmp/eq #KIND_FINITE, r0
	bt .Lay_finite
	cmp/eq #KIND_ZERO, r0
	bf .Lay_settle
	tst r9, r9
	bt .Lay_return		! asinh 0 = 0
	bra .Lay_undefined	! acosh 0
	nop
.Lay_finite:
	tst r9, r9
	bt .Lay_domain
	tst r11, r11		! acosh: x >= 1
	bf .Lay_undefined
	cmp/pz r10
	bf .Lay_undefined
.Lay_domain:
	mov.l r8, @-r15		! the slot routines below keep no register
	mov.l r11, @-r15	! the sign
	tst r11, r11		! |x|
	bt .Lay_plus
	mov.w @(12,r8), r0
	mov.w .Lay_minus, r1
	sub r1, r0
	mov.w r0, @(12,r8)
.Lay_plus:
	mov #100, r0
	cmp/ge r0, r10
	bt .Lay_large
	mov.l .Lay_ta, r4	! T = |x|
	mov.l @r8, r0
	mov.l r0, @r4
	mov.l @(4,r8), r0
	mov.l r0, @(4,r4)
	mov.l @(8,r8), r0
	mov.l r0, @(8,r4)
	mov.w @(12,r8), r0
	mov.w r0, @(12,r4)
	mov.l .Lay_steps, r1
	jmp @r1
	nop
.Lay_large:
	mov r8, r4
	mov #F_KEEP, r3
	FAR log_core		! ln |x| in QT, ln 2 added before it is rounded
	mov r14, r4
	add #QT+4, r4
	mov.l .Lay_ln2, r5
	FAR q_add
	mov r8, r4
	mov r14, r5
	add #QT+4, r5
	mov #QT, r0
	mov.l @(r0,r14), r1	! the scale
	mov #0, r2
	FAR q_finish
ahyp_sign:
	mov.l @r15+, r0
	mov.l @r15+, r4
	tst r0, r0
	bt .Lay_return
	mov.w @(12,r4), r0
	mov.w .Lay_minus, r1
	add r1, r0
	mov.w r0, @(12,r4)
.Lay_return:
	mov.l .Lay_fr, r1
	jmp @r1
	nop
.Lay_settle:
	mov.l .Lay_fs, r1	! r0 the kind
	jmp @r1
	nop
.Lay_undefined:
	mov r8, r4
	mov #14, r6
	FAR put_undefined
	bra .Lay_return
	nop
.Lay_minus:
	.word 0x5000
	.balign 4
.Lay_ram:
	.long RAM
.Lay_steps:
	.long ahyp_steps
.Lay_ta:
	.long RAM + 0x60
.Lay_ln2:
	.long ln2
.Lay_fr:
	.long fn_return
.Lay_fs:
	.long fn_settle
	POOL fn_unpack, put_undefined, log_core, q_add, q_finish
! 1 to 23 digits (exponent word 0).
wide_one:
	.byte 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
	.word 0x1000

	.org 0x2DE4
slot48_cos:			! cosine
	mov.l 1f, r0
	jmp @r0
	mov #1, r3
	.balign 4
1:	.long trig_core

	.org 0x2DF4


! The hyperbolic sine, cosine and tangent (r3 0, 1, 2). Below 0.1 their
! series in x^2 (the odd and even terms of e^x; tanh as their ratio), so
! that small arguments keep their digits; above, E = e^|x| from exp_core:
! (E -+ 1/E) / 2 in BCD, and tanh |x| = (1 - t) / (1 + t) with t = e^-2|x|.
hyp_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9
	mov.l .Lhy_ram, r14
	bsr fn_unpack
	nop
	mov r11, r12		! the result's sign; cosh is even
	mov r0, r13
	mov r9, r0
	cmp/eq #1, r0
	bf .Lhy_kind
	mov #0, r12
.Lhy_kind:
	mov r13, r0
	cmp/eq #KIND_FINITE, r0
	bt .Lhy_finite
	cmp/eq #KIND_ZERO, r0
	bt .Lhy_zero
	mov.l .Lhy_fs, r0
	jmp @r0
	nop
.Lhy_zero:
	mov r14, r4		! sinh 0 = tanh 0 = 0, cosh 0 = 1
	add #QT+4, r4
	mov #0, r0
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	mov r9, r0
	cmp/eq #1, r0
	movt r0
	mov.l r0, @r4
	mov #0, r10
	bra .Lhy_out
	mov r4, r5
.Lhy_finite:
	mov #-2, r0
	cmp/gt r0, r10
	bt .Lhy_large
	! |x| < 0.1: S = X P(x^2) at scale e, C = Q(x^2)
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	bsr q_from_acc
	nop
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QS+4, r6
	bsr q_from_acc
	nop
	mov r14, r4
	add #QS+4, r4
	mov r4, r5
	mov r14, r6
	add #QS, r6
	FAR qmul
	mov.l .Lhy_even, r4	! cosh: 1/12!, 1/10!, ..., 1/0!
	mov r14, r5
	add #QS+4, r5
	mov #6, r6
	mov #0, r3
	mov #24, r7
	FAR horner
	mov r9, r0
	cmp/eq #1, r0
	bf .Lhy_odd
	mov r14, r5
	add #QP+4, r5
	bra .Lhy_out
	mov #0, r10
.Lhy_odd:
	mov r14, r0		! C to QT
	add #QP+4, r0
	mov r14, r1
	add #QT+4, r1
	mov.l @r0, r2
	mov.l r2, @r1
	mov.l @(4,r0), r2
	mov.l r2, @(4,r1)
	mov.l @(8,r0), r2
	mov.l r2, @(8,r1)
	mov.l .Lhy_odd_coef, r4	! sinh: 1/13!, 1/11!, ..., 1/1!
	mov r14, r5
	add #QS+4, r5
	mov #6, r6
	mov #0, r3
	mov #24, r7
	FAR horner
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul		! S
	mov r9, r0
	cmp/eq #2, r0
	bf .Lhy_s
	mov r14, r4		! tanh = S / C
	add #QT+4, r4
	bsr qrecip
	nop
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul
.Lhy_s:
	mov r14, r5
	add #QU+4, r5
.Lhy_out:
	mov r8, r4
	mov r10, r1
	mov r12, r2
	bsr q_finish
	nop
	mov.l .Lhy_fr, r0
	jmp @r0
	nop
.Lhy_large:
	mov.l .Lhy_next, r0
	jmp @r0
	nop
	.balign 4
.Lhy_ram:
	.long RAM
.Lhy_fs:
	.long fn_settle
.Lhy_fr:
	.long fn_return
.Lhy_next:
	.long hyp_large
.Lhy_even:
	.long exp_coef + 84
.Lhy_odd_coef:
	.long exp_coef + 72

! |x| >= 0.1 (hyp_core: the accumulator |x|, exponent r10, result sign r12).
hyp_large:
	mov #3, r0
	cmp/gt r0, r10
	bt .Lhl_huge
	mov r9, r0
	cmp/eq #2, r0
	bf .Lhl_e
	mov #1, r0
	cmp/gt r0, r10
	bt .Lhl_one		! tanh of 100 and more: +-1
.Lhl_e:
	mov r8, r4		! E = e^|x| into QT, n in QT's first word
	mov r14, r5
	mov r10, r1
	mov #0, r2
	mov #14, r6
	FAR finish
	mov r8, r4
	mov #F_NATURAL|F_KEEP, r3
	bsr exp_core
	nop
	mov r14, r0
	add #QT, r0
	mov.l @r0, r10		! n
	mov r14, r1		! E to QU
	add #QU+4, r1
	mov.l @(4,r0), r2
	mov.l r2, @r1
	mov.l @(8,r0), r2
	mov.l r2, @(4,r1)
	mov.l @(12,r0), r2
	mov.l r2, @(8,r1)
	mov r1, r4
	bsr qrecip		! QT = 1 / E (times 10^-n)
	nop
	mov.l .Lhl_halves, r0	! both halved; cosh below 10 done
	jsr @r0
	nop
	tst r0, r0
	bf .Lhl_pack
	mov r14, r5		! E/2 in BCD, kept in QX's bytes
	add #QU+4, r5
	mov r10, r1
	bsr acc_from_q
	nop
	mov r1, r13
	LOAD4 r14, r0, r2, r3, r4
	mov r14, r5
	add #QX, r5
	STORE4 r5, r0, r2, r3, r4
	mov r14, r5		! 1/(2E) in BCD, moved under it
	add #QT+4, r5
	mov r10, r1
	neg r1, r1
	bsr acc_from_q
	nop
	mov r13, r5
	sub r1, r5
	mov r14, r4
	FAR shr_k
	mov r9, r0
	cmp/eq #2, r0
	bt .Lhl_ratio
	mov r14, r4		! sinh: E/2 - 1/(2E), cosh: E/2 + 1/(2E)
	mov r14, r5
	add #QX, r5
	mov r14, r6
	tst r0, r0
	bt .Lhl_sub
	FAR add4
	bra .Lhl_pack
	nop
.Lhl_sub:
	FAR sub4
.Lhl_pack:
	mov r8, r4
	mov r13, r1
	mov r12, r2
	bsr round_finish
	nop
	bra .Lhl_ret
	nop
.Lhl_ratio:
	mov r14, r4		! tanh: the two in ACC1 and the accumulator, then their ratio
	add #ACC1, r4
	mov r14, r5
	add #QX, r5
	mov r14, r6
	FAR add4
	mov r14, r4
	mov r14, r5
	add #QX, r5
	mov r14, r6
	FAR sub4
	mov r14, r5
	add #ACC1, r5
	mov r13, r1
	FAR norm
	mov r1, r10		! cosh as C 10^eC into QT
	mov r14, r4
	add #ACC1, r4
	mov #0, r1
	mov r14, r6
	add #QT+4, r6
	bsr q_from_acc
	nop
	mov r14, r5
	mov r13, r1
	FAR norm
	sub r10, r1		! sinh as S 10^eS into QU, r10 = eS - eC
	mov r1, r10
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	bsr q_from_acc
	nop
	mov r14, r4
	add #QT+4, r4
	bsr qrecip
	nop
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul
	mov r8, r4
	mov r14, r5
	add #QU+4, r5
	mov r10, r1
	mov r12, r2
	bsr q_finish
	nop
	bra .Lhl_ret
	nop
.Lhl_huge:
	mov r9, r0		! |x| >= 10^4: sinh and cosh beyond the range, tanh +-1
	cmp/eq #2, r0
	bt .Lhl_one
	mov r8, r4
	mov #14, r6
	FAR put_overflow
.Lhl_ret:
	mov.l .Lhl_fr, r0
	jmp @r0
	nop
.Lhl_one:
	mov r14, r5
	add #QU+4, r5
	mov #1, r0
	mov.l r0, @r5
	mov #0, r0
	mov.l r0, @(4,r5)
	bra .Lhl_out
	mov.l r0, @(8,r5)
.Lhl_out:
	mov r8, r4
	mov #0, r1
	mov r12, r2
	bsr q_finish
	nop
	bra .Lhl_ret
	nop
	.balign 4
.Lhl_fr:
	.long fn_return
.Lhl_halves:
	.long hyp_halves

! The Q value at r4 halved.
q_half:
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	shlr r1
	rotcr r2
	rotcr r3
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	rts
	mov.l r3, @(8,r4)

	.balign 4
! e^(j/8) for j = 0 to 18.
exp_table:
	.long 0x00000001, 0x00000000, 0x00000000
	.long 0x00000001, 0x2216045B, 0x6F5CCF9D
	.long 0x00000001, 0x48B5E3C3, 0xE8186676
	.long 0x00000001, 0x747A513D, 0xBEF6A623
	.long 0x00000001, 0xA61298E1, 0xE069BC97
	.long 0x00000001, 0xDE455DF8, 0x0E3C05CB
	.long 0x00000002, 0x1DF3B68C, 0xFB9EF7AA
	.long 0x00000002, 0x661CB0F6, 0xC564F384
	.long 0x00000002, 0xB7E15162, 0x8AED2A6B
	.long 0x00000003, 0x14891766, 0xB0ED0E3E
	.long 0x00000003, 0x7D871DB6, 0x1F5DFCAF
	.long 0x00000003, 0xF47FE87A, 0x1D5F19A1
	.long 0x00000004, 0x7B4FF993, 0xF15055F7
	.long 0x00000005, 0x14134520, 0x127F660F
	.long 0x00000005, 0xC12DA416, 0xEB2FAB7F
	.long 0x00000006, 0x855466E0, 0xF306C778
	.long 0x00000007, 0x63992E35, 0x376B730D
	.long 0x00000008, 0x5F7635B4, 0x4463F17F
	.long 0x00000009, 0x7CDC417A, 0x3F405A65
	POOL qmul, horner, finish, shr_k, add4, sub4, norm, put_overflow

! Five-word fixed point for the reduction of radians: a 32-bit integer and
! 128 fraction bits. r6 = r4 - r5 (wsub) or r4 + r5 (wadd), word by word from
! the low end, so that r6 may be r4 or r5; r0 = the borrow or the carry out
! of the top word. r4 to r6 stay; r1 to r3 and r7 are scratch.
wsub:
	mov #20, r1
wsub_n:			! r1 = the bytes
	mov #0, r2
.Lws_word:
	add #-4, r1
	mov r1, r0
	mov.l @(r0,r4), r3
	mov.l @(r0,r5), r7
	shlr r2			! T = the borrow so far
	subc r7, r3
	movt r2
	mov.l r3, @(r0,r6)
	tst r1, r1
	bf .Lws_word
	rts
	mov r2, r0
wadd:
	mov #20, r1
wadd_n:
	mov #0, r2
.Lwa_word:
	add #-4, r1
	mov r1, r0
	mov.l @(r0,r4), r3
	mov.l @(r0,r5), r7
	shlr r2			! T = the carry so far
	addc r7, r3
	movt r2
	mov.l r3, @(r0,r6)
	tst r1, r1
	bf .Lwa_word
	rts
	mov r2, r0

! The five words at r6 times 10 (the top word's overflow falls away).
wmul10:
	mov #20, r1
	mov #0, r2		! the carry word
	mov #10, r7
.Lwm_word:
	add #-4, r1
	mov r1, r0
	mov.l @(r0,r6), r3
	dmulu.l r3, r7
	sts macl, r3
	clrt
	addc r2, r3
	mov.l r3, @(r0,r6)
	sts mach, r2
	movt r3
	add r3, r2
	tst r1, r1
	bf .Lwm_word
	rts
	nop

! The top three words at r6 to r5.
copy3:
	mov.l @r6, r0
	mov.l r0, @r5
	mov.l @(4,r6), r0
	mov.l r0, @(4,r5)
	mov.l @(8,r6), r0
	rts
	mov.l r0, @(8,r5)

	.balign 4
pi_over_2_wide:	! pi / 2 to 160 fraction bits
	.long 0x00000001, 0x921FB544, 0x42D18469, 0x898CC517, 0x01B839A2, 0x52049C11

	.org 0x3244
slot49_tan:			! tangent
	mov.l 1f, r0
	jmp @r0
	mov #2, r3
	.balign 4
1:	.long trig_core

! The trigonometric functions: r3 0 sine, 1 cosine, 2 tangent, r5 the
! angle unit (0 degrees, 1 radians, any other grads). Degrees and grads are
! reduced exactly in BCD: the integer digits modulo a full turn, the
! quarter turns counted in q, the rest v (or a quarter turn less v, when v is
! above an eighth) read as X 10^e with 1 <= X < 10, so that a small angle
! keeps its digits. Radians less than 1 are read the same way; larger ones
! are reduced in binary against pi / 2 to 96 fraction bits. Then sin t =
! t (1 - t^2/3! + ...) and cos t = 1 - t^2/2! + ... for 0 <= t <= pi/4.
trig_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9		! the function, and 8 for radians, 4 for grads
	mov r5, r0
	cmp/eq #1, r0
	bf .Ltr_not_rad
	bra .Ltr_flags
	add #8, r9
.Ltr_not_rad:
	tst r0, r0
	bt .Ltr_flags
	add #4, r9
.Ltr_flags:
	mov.l .Ltr_ram, r14
	bsr fn_unpack
	nop
	cmp/eq #KIND_FINITE, r0
	bt .Ltr_finite
	cmp/eq #KIND_ZERO, r0
	bt .Ltr_zero_arg
	bra fn_settle
	nop
.Ltr_zero_arg:
	mov r9, r0		! sin 0 = tan 0 = 0, cos 0 = 1
	and #3, r0
	cmp/eq #1, r0
	bf .Ltr_zero_out
	mov #0, r10
	mov #0, r11
	mov r14, r4
	add #QP+4, r4
	mov #1, r0
	mov.l r0, @r4
	mov #0, r0
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	bra .Ltr_out
	mov r4, r5
.Ltr_zero_out:
	mov r8, r4
	mov #14, r6
	FAR put_zero
	bra fn_return
	nop
.Ltr_undefined:
	mov r8, r4
	FAR put_undefined
	bra fn_return
	nop
.Ltr_finite:
	mov #0, r13		! q
	mov r9, r0
	and #3, r0
	cmp/eq #1, r0
	bf .Ltr_unit
	mov #0, r11		! cos x = sin (x + a quarter turn), an even function
	mov #1, r13
.Ltr_unit:
	mov r9, r0
	tst #8, r0
	bt .Ltr_turns
	bra .Ltr_rad
	nop
.Ltr_turns:
	mov #30, r0
	cmp/gt r0, r10
	bt .Ltr_undefined
	mov.w .Ltr_360, r3	! a full turn M and a quarter turn in r12
	mov #90, r12
	mov r9, r0
	tst #4, r0
	bt .Ltr_m
	mov.w .Ltr_400, r3
	bra .Ltr_m
	mov #100, r12
	.balign 4
.Ltr_ram:
	.long RAM
.Ltr_360:
	.word 360
.Ltr_400:
	.word 400
.Ltr_m:
	mov.l r11, @-r15
	bsr int_part_mod	! r0 = the integer digits mod M; the fraction F in the accumulator
	nop
	mov.l r1, @-r15		! F's kind
	mov r0, r2		! q += r / a quarter turn, r0 = the rest ri
.Ltr_quarter:
	cmp/hs r12, r2
	bf .Ltr_ri
	sub r12, r2
	bra .Ltr_quarter
	add #1, r13
.Ltr_ri:
	mov.l r2, @-r15
	mov #0, r11		! v = ri + F (F alone keeps all its digits)
	tst r2, r2
	bf .Ltr_add_ri
	mov.l @(4,r15), r0
	bra .Ltr_v
	nop
.Ltr_add_ri:
	mov r2, r3
	bsr plus_int
	nop
.Ltr_v:
	mov.l @r15+, r2
	mov.l @r15+, r1
	cmp/eq #KIND_ZERO, r0
	bt .Ltr_v_zero
	mov r2, r0		! v above an eighth: ri > quarter / 2, or equal and F not 0
	shll r0
	cmp/hi r12, r0
	bt .Ltr_comp
	cmp/eq r12, r0
	bf .Ltr_acc
	mov r1, r0
	cmp/eq #KIND_ZERO, r0
	bt .Ltr_acc
.Ltr_comp:
	mov #1, r11		! a quarter turn - v
	mov r12, r3
	bsr plus_int
	nop
	mov #1, r12
	bra .Ltr_acc2
	nop
.Ltr_v_zero:
	mov #0, r10
.Ltr_acc:
	mov #0, r12		! not complemented
.Ltr_acc2:
	mov.l @r15+, r11
	mov r9, r0
	mov.l .Ltr_f100_deg, r4
	mov.l .Ltr_f_deg, r5
	tst #4, r0
	bt .Ltr_factors
	mov.l .Ltr_f100_grad, r4
	mov.l .Ltr_f_grad, r5
.Ltr_factors:
	bra .Ltr_acc_common
	mov #-2, r6

.Ltr_rad:
	cmp/pz r10
	bt .Ltr_rad_big
	! |x| < 1: x itself, or pi/2 - x above pi/4
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QS+4, r6
	FAR q_from_acc
	mov r14, r4
	add #QS+4, r4
	mov.l .Ltr_pio4, r5
	mov.l @(4,r4), r0
	mov.l @(4,r5), r1
	cmp/hi r1, r0
	bt .Ltr_rad_comp
	mov #0, r12
	mov.l .Ltr_one, r4
	mov r4, r5
	bra .Ltr_acc_common
	mov #0, r6
.Ltr_rad_comp:
	mov r14, r4		! QS = pi/2 - x
	add #QS+4, r4
	mov.l .Ltr_pio2, r5
	FAR q_sub
	mov #1, r12
	bra .Ltr_q_common_r
	nop
.Ltr_rad_big:
	mov #8, r0
	cmp/gt r0, r10
	bt .Ltr_undefined
	mov #0, r3
	bsr int_part_mod	! r0 = the integer part in binary, F in the accumulator
	nop
	mov.l r0, @-r15
	mov r14, r4		! x to 128 fraction bits: five words at QX + 4
	add #QX+4, r4
	mov #0, r0
	mov.l r0, @(4,r4)
	mov.l r0, @(8,r4)
	mov.l r0, @(12,r4)
	mov.l r0, @(16,r4)
	mov r1, r0
	cmp/eq #KIND_ZERO, r0
	bt .Ltr_xq
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QX+4, r6
	FAR q_from_acc
	bsr x_low_words
	nop
.Ltr_xq:
	mov.l @r15+, r0
	mov r14, r4
	add #QX+4, r4
	mov.l r0, @r4		! QX = x
	mov.l .Ltr_2opi, r5
	mov r14, r6
	add #QT, r6
	FAR qmul		! k = the integer part of x 2/pi, give or take one
	mov r14, r0
	add #QT+4, r0
	mov.l @r0, r7
	add r7, r13
	! k pi/2 to 128 fraction bits: five words at QT + 8, from the low end
	mov.l .Ltr_pio2w, r5
	add #20, r5
	mov r14, r4
	add #QT+28, r4
	mov.l @r5, r1
	dmulu.l r1, r7
	sts mach, r2
	mov #5, r3
.Ltr_kp:
	add #-4, r5
	add #-4, r4
	mov.l @r5, r1
	dmulu.l r1, r7
	sts macl, r1
	clrt
	addc r2, r1
	sts mach, r2
	movt r0
	add r0, r2
	dt r3
	bf/s .Ltr_kp
	mov.l r1, @r4
	mov r14, r4		! R = x - k pi/2 at QP + 4
	add #QX+4, r4
	mov r14, r5
	add #QT+8, r5
	mov r14, r6
	add #QP+4, r6
	bsr wsub
	nop
	mov.l .Ltr_pio2w, r5
	tst r0, r0
	bt/s .Ltr_r_pos
	mov r6, r4
	bsr wadd		! x below k pi/2: k - 1, R + pi/2
	add #-1, r13
.Ltr_r_pos:
	bsr wsub		! R at or above pi/2: k + 1, R - pi/2
	nop
	tst r0, r0
	bt/s .Ltr_rad_fold
	add #1, r13
	bsr wadd		! below after all: back
	add #-1, r13
.Ltr_rad_fold:
	mov #0, r12		! above pi/4: pi/2 - R
	mov.l @r6, r0
	tst r0, r0
	bf .Ltr_rad_c
	mov.l .Ltr_pio4, r1
	mov.l @(4,r1), r1
	mov.l @(4,r6), r0
	cmp/hi r1, r0
	bf .Ltr_rad_t
.Ltr_rad_c:
	mov r5, r4
	mov r6, r5
	bsr wsub
	mov #1, r12
.Ltr_rad_t:
	! QS = t = R (its top three words); QU = T = R 10^s, 1 <= T < 10, at
	! scale -s, so that an R next to a multiple of pi/2 keeps its digits
	mov r14, r5
	bsr copy3
	add #QS+4, r5
	mov #0, r10
.Ltr_scale:
	bsr wmul10
	add #-1, r10
	mov.l @r6, r0
	tst r0, r0
	bf .Ltr_scaled
	mov #-40, r0
	cmp/gt r0, r10
	bt .Ltr_scale
.Ltr_scaled:
	mov r14, r5
	bsr copy3
	add #QU+4, r5
	bra .Ltr_q_common
	nop
.Ltr_q_common_r:
	mov r14, r0		! T = r, scale 0
	add #QS+4, r0
	mov r14, r1
	add #QU+4, r1
	mov.l @r0, r2
	mov.l r2, @r1
	mov.l @(4,r0), r2
	mov.l r2, @(4,r1)
	mov.l @(8,r0), r2
	mov.l r2, @(8,r1)
	bra .Ltr_q_common
	mov #0, r10

! v in the accumulator (exponent r10; r10 = 0 and zero digits for 0),
! factors r4 (times 100 when r6 = -2) and r5: T = X r4 at scale r10 + r6,
! QS = t = v r5.
.Ltr_acc_common:
	mov.l r5, @-r15
	mov.l r6, @-r15
	mov.l r4, @-r15
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	FAR q_from_acc		! X
	mov r14, r4
	add #QU+4, r4
	mov.l @r15+, r5
	mov r14, r6
	add #QU, r6
	FAR qmul		! T
	mov.l @r15+, r6
	mov r14, r4
	mov r10, r1
	add r6, r10
	mov r14, r6
	add #QS+4, r6
	FAR q_from_acc		! v
	mov r14, r4
	add #QS+4, r4
	mov.l @r15+, r5
	mov r14, r6
	add #QS, r6
	FAR qmul		! t

! T at QU (scale r10), t at QS: QU = sin t (scale r10), QP = cos t.
.Ltr_q_common:
	mov r14, r4
	add #QS+4, r4
	mov r4, r5
	mov r14, r6
	add #QS, r6
	FAR qmul		! t^2
	mov.l .Ltr_coef, r4	! 1/19!, 1/17!, ..., 1/1!
	mov r14, r5
	add #QS+4, r5
	mov #9, r6
	mov #1, r3
	mov #24, r7
	FAR horner
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul		! sin t
	mov.l .Ltr_coef, r4	! 1/18!, 1/16!, ..., 1/0!
	add #12, r4
	mov r14, r5
	add #QS+4, r5
	mov #9, r6
	mov #1, r3
	mov #24, r7
	FAR horner		! cos t
	! the sine part (sin v, or cos v when complemented) in r4 and r2
	! (scale), the cosine part in r5 and r3
	mov r14, r4
	add #QU+4, r4
	mov r10, r2
	mov r14, r5
	add #QP+4, r5
	mov #0, r3
	tst r12, r12
	bt .Ltr_parts
	mov r4, r0
	mov r5, r4
	mov r0, r5
	mov r2, r3
	mov #0, r2
.Ltr_parts:
	mov r9, r0
	and #3, r0
	cmp/eq #2, r0
	bt .Ltr_tan
	mov r13, r0		! sin or cos: odd q takes the cosine part, q & 2 the sign
	tst #1, r0
	bt .Ltr_sign
	mov r5, r4
	mov r3, r2
.Ltr_sign:
	tst #2, r0
	bt .Ltr_pick
	mov #1, r0
	xor r0, r11
.Ltr_pick:
	mov r4, r5
	mov r2, r10
.Ltr_out:
	mov r8, r4
	mov r10, r1
	mov r11, r2
	FAR q_finish
	bra fn_return
	nop
.Ltr_tan:
	mov r13, r0		! odd q: -cos / sin
	tst #1, r0
	bt .Ltr_ratio
	mov #1, r0
	xor r0, r11
	mov r4, r0
	mov r5, r4
	mov r0, r5
	mov r2, r0
	mov r3, r2
	mov r0, r3
.Ltr_ratio:
	sub r3, r2		! numerator r4 / denominator r5, scale r2
	mov r2, r10
	mov.l r4, @-r15
	mov.l @r5, r0
	mov.l @(4,r5), r1
	or r1, r0
	mov.l @(8,r5), r1
	or r1, r0
	tst r0, r0
	bt .Ltr_pole
	mov r5, r4
	bsr qrecip		! QT = 1 / denominator
	nop
	mov.l @r15+, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QT, r6
	FAR qmul
	mov r14, r5
	bra .Ltr_out
	add #QT+4, r5
.Ltr_pole:
	add #4, r15		! tan of an odd number of quarter turns: division by zero
	mov r8, r4
	mov #14, r6
	FAR put_zero
	mov #-16, r0
	mov.b r0, @r8
	mov #ERR_DIVZERO, r0
	bra fn_return
	mov.w r0, @(12,r8)
	.balign 4
.Ltr_f100_deg:
	.long pi_over_1_8
.Ltr_f_deg:
	.long pi_over_180
.Ltr_f100_grad:
	.long pi_over_2
.Ltr_f_grad:
	.long pi_over_200
.Ltr_one:
	.long q_one
.Ltr_pio2:
	.long pi_over_2
.Ltr_pio4:
	.long pi_over_4
.Ltr_2opi:
	.long two_over_pi
.Ltr_pio2w:
	.long pi_over_2_wide
.Ltr_coef:
	.long exp_coef
	POOL put_zero, put_undefined, q_from_acc, q_sub, qmul, horner, q_finish


	.org 0x3620
! The inverse hyperbolic tangent, |x| < 1 (the API settles the rest):
! atanh |x| = ln (1 + u) / 2 with u = 2 |x| / (1 - |x|). 1 - |x| is exact,
! the quotient keeps 23 digits, and ln (1 + u) keeps its relative digits
! for small u, so x near 0 and near 1 keep all of theirs. The steps run on
! whole wide decimals: the operand and the RAM window's last 14 bytes.
slot58_atanh:			! r4 WideDecimal
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov.l .Lah_ram, r14
	FAR fn_unpack
	cmp/eq #KIND_FINITE, r0
	bt .Lah_finite
	cmp/eq #KIND_ZERO, r0
	bt .Lah_return		! atanh 0 = 0
	bra .Lah_settle
	nop
.Lah_finite:
	mov r10, r0
	cmp/pz r0
	bt .Lah_undefined	! |x| >= 1
	mov.l r8, @-r15		! the slot routines below keep no register
	mov.l r11, @-r15	! the sign
	mov #1, r11
	FAR plus_one		! 1 - |x|, exactly
	mov.l .Lah_t, r4
	mov r14, r5
	mov r10, r1
	mov #0, r2
	mov #14, r6
	FAR finish
	mov.w @(12,r8), r0	! |x|
	mov.w .Lah_mask, r1
	and r1, r0
	mov.w r0, @(12,r8)
	mov r8, r4
	mov.l .Lah_t, r5
	FAR slot10_divide	! |x| / (1 - |x|)
	mov.l @(4,r15), r4
	mov r4, r5
	FAR slot7_add		! u
	mov.l @(4,r15), r4
	mov #F_ONEPLUS|F_KEEP, r3
	FAR log_core		! ln (1 + u) in QT, halved before it is rounded
	mov r14, r4
	add #QT+4, r4
	FAR q_half
	mov.l @(4,r15), r4
	mov r14, r5
	add #QT+4, r5
	mov #QT, r0
	mov.l @(r0,r14), r1	! the scale
	mov #0, r2
	FAR q_finish
	mov.l @r15+, r0
	mov.l @r15+, r4
	tst r0, r0
	bt .Lah_return
	mov.w @(12,r4), r0
	mov.w .Lah_sign, r1
	add r1, r0
	mov.w r0, @(12,r4)
.Lah_return:
	FAR fn_return
.Lah_settle:
	mov.l .Lah_fs, r1	! r0 the kind
	jmp @r1
	nop
.Lah_undefined:
	mov r8, r4
	mov #14, r6
	FAR put_undefined
	bra .Lah_return
	nop
.Lah_mask:
	.word 0x0FFF
.Lah_sign:
	.word 0x5000
	.balign 4
.Lah_ram:
	.long RAM
.Lah_t:
	.long RAM + 0x60
.Lah_fs:
	.long fn_settle
	POOL fn_unpack, plus_one, finish, slot10_divide, slot7_add, log_core, q_half, q_finish, fn_return, put_undefined

! After q_from_acc has turned the fraction of x into the two fraction words
! at QX + 8, its product G k24 (P0 to P3) is still in ACC1: the next fraction
! bits are P2 << 17 | P3 >> 15 and P3 << 17, the third and fourth words.
! k24 falls short of 2^175 / 10^24 by 0.74 of its last unit, which leaves
! the fraction short by 0.74 of its first word in units of the fourth:
! added back.
x_low_words:
	mov r14, r5
	add #ACC1+8, r5
	mov.l @r5, r1
	mov.l @(4,r5), r2
	mov #17, r0
	shld r0, r1
	mov r2, r3
	shld r0, r3
	mov #-15, r0
	shld r0, r2
	or r2, r1		! the third fraction word
	mov r14, r4
	add #QX+4, r4
	mov.l @(4,r4), r2
	mov r2, r0
	shlr2 r0
	sub r0, r2		! 3/4 of the first word
	mov #-5, r5
	shld r5, r0
	sub r0, r2		! less 1/128 of it: 0.742
	clrt
	addc r2, r3
	mov #0, r0
	addc r0, r1
	mov.l r3, @(16,r4)
	mov.l r1, @(12,r4)
	mov.l @(8,r4), r1
	addc r0, r1
	mov.l r1, @(8,r4)
	mov.l @(4,r4), r1
	addc r0, r1
	rts
	mov.l r1, @(4,r4)

	.org 0x3750
slot50_asin:			! r4 WideDecimal: arc sine in grads
	mov.l 1f, r0
	jmp @r0
	mov #0, r3
	.balign 4
1:	.long arc_core

	.org 0x375C
atan_table:	! atan (j/8) for j = 0 to 8
	.long 0x00000000, 0x00000000, 0x00000000
	.long 0x00000000, 0x1FD5BA9A, 0xAC2F6DC6
	.long 0x00000000, 0x3EB6EBF2, 0x5901BAC5
	.long 0x00000000, 0x5BD86507, 0x937BC23A
	.long 0x00000000, 0x76B19C15, 0x86ED3DA3
	.long 0x00000000, 0x8F005D5E, 0xF7F59F9B
	.long 0x00000000, 0xA4BC7D19, 0x34F70924
	.long 0x00000000, 0xB8053E2B, 0xC2319E74
	.long 0x00000000, 0xC90FDAA2, 0x2168C235
grads_per_radian:	! 200 / pi
	.long 0x0000003F, 0xA9775716, 0x92984466

	.org 0x37EC
slot51_acos:			! arc cosine in grads
	mov.l 1f, r0
	jmp @r0
	mov #1, r3
	.balign 4
1:	.long arc_core

	.org 0x383C
slot52_atan:			! r4 WideDecimal: arc tangent in grads
	mov.l 1f, r0
	jmp @r0
	nop
	.balign 4
1:	.long atan_core

	.org 0x3848
! r0 = the integer digits of the accumulator at r14 (exponent r10, 0 to
! 30) as a binary number, modulo r3 unless it is 0; the accumulator keeps
! the fraction, normalised: r10 its exponent (0 for zero), r1 its kind.
int_part_mod:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov #0, r8		! r
	mov #1, r9		! the nibble
.Lip_digit:
	mov r10, r0
	add #1, r0
	cmp/gt r0, r9
	bt .Lip_done
	mov r9, r1
	shlr2 r1
	shlr r1
	shll2 r1
	add r14, r1		! its word
	mov r9, r0
	and #7, r0
	mov #7, r2
	sub r0, r2
	shll2 r2		! its shift
	mov.l @r1, r4
	mov r4, r5
	neg r2, r0
	shld r0, r5
	mov #15, r0
	and r0, r5		! the digit
	shld r2, r0
	not r0, r0
	and r0, r4
	mov.l r4, @r1		! cleared
	mov r8, r0		! r = 10 r + digit, less M while above
	shll2 r0
	add r8, r0
	shll r0
	add r5, r0
	mov r0, r8
	tst r3, r3
	bt .Lip_next
.Lip_mod:
	cmp/hs r3, r8
	bf .Lip_next
	bra .Lip_mod
	sub r3, r8
.Lip_next:
	bra .Lip_digit
	add #1, r9
.Lip_done:
	mov r10, r1
	mov r14, r5
	FAR norm
	mov r0, r2
	cmp/eq #KIND_ZERO, r0
	bf .Lip_e
	mov #0, r1
.Lip_e:
	mov r1, r10
	mov r2, r1
	mov r8, r0
	mov.l @r15+, r9
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop

! QT = 1 / the Q value at r4 (not zero): normalised to 1 <= b < 2 by
! shifts, a first r to 8 bits from the logarithm's table, then four steps
! r = r (2 - b r), each doubling the digits. Uses QX and ACC1.
qrecip:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r14, @-r15
	mov.l .Lqr_ram, r14
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	mov #0, r8		! b = value 2^r8
.Lqr_down:
	mov #1, r0
	cmp/hi r0, r1
	bf .Lqr_up
	shlr r1
	rotcr r2
	rotcr r3
	bra .Lqr_down
	add #-1, r8
.Lqr_up:
	tst r1, r1
	bf .Lqr_b
	shll r3
	rotcl r2
	rotcl r1
	bra .Lqr_up
	add #1, r8
.Lqr_b:
	mov r14, r4
	add #QX+4, r4
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov r2, r0
	shlr16 r0
	shlr8 r0
	shlr2 r0
	shlr2 r0
	mov r0, r1
	shll r0
	add r1, r0
	shll2 r0
	mov.l .Lqr_table, r1
	add r0, r1
	mov.l @r1, r1
	mov r14, r4
	add #QT+4, r4
	mov #0, r0
	mov.l r0, @r4
	mov.l r1, @(4,r4)
	mov.l r0, @(8,r4)
	mov #4, r0
.Lqr_step:
	mov.l r0, @-r15
	mov r14, r4
	add #QX+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #ACC1, r6
	FAR qmul		! b r
	mov r14, r4
	add #ACC1+4, r4
	mov.l .Lqr_two, r5
	FAR q_sub		! |b r - 2| = 2 - b r
	mov r14, r4
	add #QT+4, r4
	mov r14, r5
	add #ACC1+4, r5
	mov r14, r6
	add #QT, r6
	FAR qmul
	mov.l @r15+, r0
	dt r0
	bf .Lqr_step
	mov r14, r4		! 1 / value = r 2^r8
	add #QT+4, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
.Lqr_shift:
	cmp/pl r8
	bf .Lqr_right
	shll r3
	rotcl r2
	rotcl r1
	bra .Lqr_shift
	add #-1, r8
.Lqr_right:
	cmp/pz r8
	bt .Lqr_store
	shlr r1
	rotcr r2
	rotcr r3
	bra .Lqr_right
	add #1, r8
.Lqr_store:
	mov.l r1, @r4
	mov.l r2, @(4,r4)
	mov.l r3, @(8,r4)
	mov.l @r15+, r14
	mov.l @r15+, r8
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lqr_ram:
	.long RAM
.Lqr_table:
	.long ln_table
.Lqr_two:
	.long q_two


! r0 = the eight BCD digits of r4 (below 10^8). Clobbers r1 to r7.
split8:
	sts.l pr, @-r15
	mov.l .Lsp_magic, r1	! r6 = r4 / 10^4, r7 = r4 mod 10^4
	dmulu.l r4, r1
	sts mach, r6
	shlr8 r6
	shlr2 r6
	shlr r6
	shlr r6
	shlr r6
	mov.w .Lsp_10k, r1
	mul.l r6, r1
	sts macl, r1
	mov r4, r7
	sub r1, r7
	mov r6, r4
	FAR bin2bcd4
	mov r0, r6
	mov r7, r4
	FAR bin2bcd4
	shll16 r6
	or r6, r0
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lsp_magic:
	.long 0xD1B71759
.Lsp_10k:
	.word 10000
	POOL norm, qmul, q_sub, bin2bcd4



! log_wide, on: f = w - 1 in r2 r3 r5, r4 at QX + 4.
log_wide_v:
	mov.l r2, @(4,r4)	! f at QX + 8
	mov.l r3, @(8,r4)
	mov.l r5, @(12,r4)
	mov r2, r0		! the table entry of the top four bits of f
	shlr16 r0
	shlr8 r0
	shlr2 r0
	shlr2 r0
	mov r0, r11
	shll2 r11
	mov.l .Llv_low, r1
	add r1, r11		! r11: the fourth word of -ln r
	mov r0, r1
	shll r0
	add r1, r0
	shll2 r0
	mov.l .Llv_table, r9
	add r0, r9		! r9: r, -ln r to 64 bits
	mov r14, r5		! QS = r as a Q value
	add #QS+4, r5
	mov #0, r0
	mov.l r0, @r5
	mov.l @r9, r1
	mov.l r1, @(4,r5)
	mov.l r0, @(8,r5)
	add #4, r4
	mov r14, r6
	add #QP, r6
	mov.l .Llv_qmul, r0
	jsr @r0			! QP = f r: an integer word, three fraction words
	nop
	mov r14, r4		! 1 + v = r + f r
	add #QP, r4
	mov.l @(4,r4), r1
	mov.l @r9, r0
	clrt
	addc r0, r1
	mov.l @(8,r4), r2
	mov.l @(12,r4), r3
	movt r0
	mov #1, r13
	sub r0, r13		! r13: v < 0
	tst r13, r13
	bt .Llv_store
	clrt
	negc r3, r3
	negc r2, r2
	negc r1, r1
.Llv_store:
	mov r14, r4		! QU = |v|, four words from the integer one
	add #QU, r4
	mov #0, r0
	mov.l r0, @r4
	mov.l r1, @(4,r4)
	mov.l r2, @(8,r4)
	mov.l r3, @(12,r4)
	add #4, r4
	mov r4, r5
	mov r14, r6
	add #ACC1, r6
	mov.l .Llv_qmul, r0
	jsr @r0			! ACC1 = v^2, three fraction words
	nop
	mov.l .Llv_part, r0
	jmp @r0
	nop
	.balign 4
.Llv_low:
	.long ln_table_low
.Llv_table:
	.long ln_table
.Llv_qmul:
	.long qmul
.Llv_part:
	.long log_wide_series

	.org 0x3A84
slot53_sinh:			! r4 WideDecimal: hyperbolic sine
	mov.l 1f, r0
	jmp @r0
	mov #0, r3
	.balign 4
1:	.long hyp_core

	.org 0x3A90
! 0 < |x| < 1 (exponent r10, sign r11, in the accumulator).
arc_below:
	mov r14, r4		! |x| as X 10^e: QU, its scale on the stack
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	FAR q_from_acc
	mov.l r10, @-r15
	mov r11, r12		! 1 - x (acos) or 1 - |x| (asin)
	mov r9, r0
	tst r0, r0
	bf .Lab_a
	mov #0, r11
.Lab_a:
	mov #1, r0
	xor r0, r11
	FAR plus_one
	mov r14, r4		! QX = A 10^-eA
	mov #0, r1
	mov r14, r6
	add #QX+4, r6
	FAR q_from_acc
	mov r10, r13		! eA
	mov r8, r4		! 1 + x (acos) or 1 + |x| (asin)
	FAR fn_unpack
	mov r9, r0
	tst r0, r0
	bf .Lab_b
	mov #0, r11
.Lab_b:
	FAR plus_one
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QT+4, r6
	FAR q_from_acc		! QT = B 10^-eB
	sub r10, r13		! scale of A / B
	mov r9, r0
	tst r0, r0
	bt .Lab_asin
	mov r14, r0		! acos: A to QU, past the reciprocal's work
	add #QX+4, r0
	mov r14, r1
	add #QU+4, r1
	mov.l @r0, r2
	mov.l r2, @r1
	mov.l @(4,r0), r2
	mov.l r2, @(4,r1)
	mov.l @(8,r0), r2
	mov.l r2, @(8,r1)
	mov r14, r4
	add #QT+4, r4
	bsr qrecip
	nop
	mov r14, r4		! W = A / B
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QX, r6
	FAR qmul
	bra .Lab_sqrt
	nop
.Lab_asin:
	add r10, r13		! asin: W = A B, B's scale is 0... or -1 for B < 1
	add r10, r13
	mov r14, r4
	add #QX+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QX, r6
	FAR qmul
.Lab_sqrt:
	mov.l .Lab_next, r0
	jmp @r0
	nop
	.balign 4
.Lab_next:
	.long arc_root
	POOL q_from_acc, plus_one, fn_unpack, qmul

	.org 0x3BAA
slot54_cosh:			! hyperbolic cosine
	mov.l 1f, r0
	jmp @r0
	mov #1, r3
	.balign 4
1:	.long hyp_core

! log_wide, ends: |log10 a| in r0 (integer word) and r1 to r3, its sign in
! r5. Below 0.1 it is scaled by 10 until it is not (log_core's Q x 10^s,
! which the power's range checks expect); then QT = it (scale at QT's first
! word), QU = the sign, QU + 4 = the fourth word.
log_wide_scale:
	mov #0, r6
.Lws_scale:
	tst r0, r0
	bf .Lws_store
	mov r6, r0
	cmp/eq #-9, r0		! never more than seven steps: log10 a >= 4 10^-7
	mov #0, r0
	bt .Lws_store
	mov.l .Lws_tenth, r4
	cmp/hs r4, r1
	bt .Lws_store
	mov #10, r4
	dmulu.l r3, r4
	sts macl, r3
	sts mach, r7
	dmulu.l r2, r4
	sts macl, r2
	clrt
	addc r7, r2
	sts mach, r7
	addc r0, r7
	dmulu.l r1, r4
	sts macl, r1
	clrt
	addc r7, r1
	sts mach, r7
	addc r0, r7
	mov r7, r0
	bra .Lws_scale
	add #-1, r6
.Lws_store:
	mov r14, r4
	add #QT, r4
	mov.l r6, @r4
	mov.l r0, @(4,r4)
	mov.l r1, @(8,r4)
	mov.l r2, @(12,r4)
	mov.l r5, @(16,r4)
	mov.l r3, @(20,r4)
	mov.l .Lws_return, r0
	jmp @r0
	nop
	.balign 4
.Lws_tenth:
	.long 0x1999999A
.Lws_return:
	.long fn_return

	.org 0x3C10
slot55_tanh:			! hyperbolic tangent
	mov.l 1f, r0
	jmp @r0
	mov #2, r3
	.balign 4
1:	.long hyp_core

	.org 0x3C1C
arc_asin:
	mov r14, r5		! asin: 1 + sqrt W 10^r13 as a plain Q value
	add #QT+4, r5
	mov r13, r1
	FAR acc_from_q
	mov r14, r5
	FAR norm
	mov r14, r4
	mov r14, r6
	add #QT+4, r6
	FAR q_from_acc
	mov r14, r4
	add #QT+4, r4
	mov.l .Lar_one, r5
	FAR q_add
	mov r14, r4
	add #QT+4, r4
	bsr qrecip
	nop
	mov r14, r4		! z = |x| / that
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul
	mov.l @r15, r0		! |x| from 0.1: z stays a Q value
	cmp/eq #-1, r0
	bf .Lar_pack
	mov.l .Lar_fast, r0
	jmp @r0
	nop
.Lar_pack:
	mov r14, r5		! packed to 23 digits
	add #QU+4, r5
	mov.l @r15+, r1
	FAR acc_from_q
	mov r8, r4
	mov r14, r5
	mov r12, r2
	mov #14, r6
	FAR finish
	mov.l .Lar_to_atan2, r0
	jmp @r0
	nop
	.balign 4
.Lar_one:
	.long q_one
.Lar_to_atan2:
	.long arc_atan
.Lar_fast:
	.long asin_fast
	POOL acc_from_q, norm, q_from_acc, q_add, qmul, finish

	.org 0x3CD8
! Arc sine and arc cosine in grads, through the arc tangent: asin x =
! 2 atan (x / (1 + sqrt ((1 - |x|)(1 + |x|)))), acos x = 2 atan (sqrt ((1 -
! x) / (1 + x))); 1 - |x| and 1 + x are exact in BCD and read as X 10^e,
! so that the square roots keep their digits next to 1 and -1.
arc_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov r3, r9
	mov.l .Lac1_ram, r14
	FAR fn_unpack
	cmp/eq #KIND_FINITE, r0
	bt .Lac1_finite
	cmp/eq #KIND_ZERO, r0
	bf .Lac1_settle
	mov #0, r12		! asin 0 = 0, acos 0 = 100
	bra .Lac1_turns
	mov r9, r13
.Lac1_settle:
	mov.l .Lac1_fs, r0
	jmp @r0
	nop
.Lac1_finite:
	tst r10, r10		! |x| >= 1: +-1 exactly, anything more is no number
	bf .Lac1_below
	mov.l @r14, r0
	mov.l .Lac1_digit1, r1
	cmp/eq r0, r1
	bf .Lac1_undefined
	mov.l @(4,r14), r0
	mov.l @(8,r14), r1
	or r1, r0
	mov.l @(12,r14), r1
	or r1, r0
	tst r0, r0
	bf .Lac1_undefined
	mov r9, r0		! asin +-1 = +-100; acos 1 = 0, acos -1 = 200
	mov r11, r12
	tst r0, r0
	bt/s .Lac1_turns
	mov #1, r13
	mov #0, r12
	mov r11, r13
	bra .Lac1_turns
	add r13, r13
.Lac1_undefined:
	mov r8, r4
	FAR put_undefined
	mov.l .Lac1_fr, r0
	jmp @r0
	nop
.Lac1_below:
	mov.l .Lac1_next, r0
	jmp @r0
	nop
! r13 quarter turns (0, 1 or 2), negative when r12 is 1
.Lac1_turns:
	mov r14, r4
	FAR clear4
	mov r13, r0
	shll16 r0
	shll8 r0
	mov.l r0, @r14
	mov r8, r4
	mov r14, r5
	mov #2, r1
	mov r12, r2
	mov #14, r6
	FAR finish
	mov.l .Lac1_fr, r0
	jmp @r0
	nop
	.balign 4
.Lac1_ram:
	.long RAM
.Lac1_fs:
	.long fn_settle
.Lac1_fr:
	.long fn_return
.Lac1_digit1:
	.long 0x01000000
.Lac1_next:
	.long arc_below
	POOL fn_unpack, put_undefined, clear4, finish

	.org 0x3DD6
arc_atan:
	mov r8, r4
	bsr atan_core
	nop
arc_atan_double:
	FAR fn_unpack		! twice the angle
	cmp/eq #KIND_FINITE, r0
	bf .Lar_done
	mov r14, r4
	mov r14, r5
	mov r14, r6
	FAR add4
	mov r8, r4
	mov r14, r5
	mov r10, r1
	mov r11, r2
	mov #14, r6
	FAR finish
.Lar_done:
	mov.l .Lar_fr, r0
	jmp @r0
	nop
	.balign 4
.Lar_fr:
	.long fn_return
	POOL fn_unpack, add4, finish


! The fourth word (2^-96) of ln_table's -ln r, signed: a negative one takes
! one unit from the 64 bits there.
	.balign 4
ln_table_low:
	.long 0x0B9E3AEA, 0x6D4CEF6A, 0x99703694, 0x0B141FEE
	.long 0x328337CC, 0x2528027A, 0xBEEB7344, 0x0D0C7DC8
	.long 0x4B610665, 0xA7C8E7A6, 0x89D1B09C, 0x2EB628DC
	.long 0xDF5BB3B6, 0xA2554B2E, 0xAF6A62A1, 0xD60864FE
ln2_wide:	! ln 2 to 96 fraction bits, an integer word first
	.long 0x00000000, 0xB17217F7, 0xD1CF79AB, 0xC9E3B398

	.org 0x3E8C
sqrt_line1:	! a and b of y = a - b w on [1, 2)
	.long 0x00000001, 0x4AFB0CCC, 0x06219B7C
	.long 0x00000000, 0x4AFB0CCC, 0x06219B7C
sqrt_line2:	! and on [2, 4)
	.long 0x00000000, 0xEA09E667, 0xF3BCC909
	.long 0x00000000, 0x1A827999, 0xFCEF3242
q_three:
	.long 0x00000003, 0x00000000, 0x00000000
q_ten:
	.long 0x0000000A, 0x00000000, 0x00000000

! log_wide, on: a borrow (r12) leaves ln w within a few units of 0: 0.
! Then log10 m = ln m log10 e, and |log10 a| = |e + log10 m|.
log_wide_log10:
	tst r12, r12
	bt .Lwo_log10
	mov #0, r0
	mov.l r0, @r14
	mov.l r0, @(4,r14)
	mov.l r0, @(8,r14)
	mov.l r0, @(12,r14)
.Lwo_log10:
	mov.l .Lwo_l10e, r4
	mov r14, r5
	mov.l @(12,r5), r3
	mov r14, r6
	add #QX, r6
	mov.l .Lwo_qmul_f3, r0
	jsr @r0			! QX = log10 m, four words
	nop
log_wide_out:
	mov r14, r4
	add #QX, r4
	mov.l @(4,r4), r1
	mov.l @(8,r4), r2
	mov.l @(12,r4), r3
	mov r10, r0
	mov #0, r5
	cmp/pz r0
	bt .Lwo_store
	neg r0, r0		! e < 0: |e| - log10 m
	mov #1, r5
	clrt
	negc r3, r3
	negc r2, r2
	negc r1, r1
	movt r6
	sub r6, r0
.Lwo_store:
	mov.l .Lwo_next, r4
	jmp @r4
	nop
	.balign 4
.Lwo_next:
	.long log_wide_scale
.Lwo_l10e:
	.long log10e96
.Lwo_qmul_f3:
	.long qmul_f3

	.org 0x3F38
slot59_sinh_small:		! r4 WideDecimal, |x| up to 10^-7: x + x^3 / 6
	bra small_series
	mov #0, r3

! W at QX with scale r13: its square root, then the arc tangent and twice it.
arc_root:
	mov r13, r0		! an odd scale: W x 10
	tst #1, r0
	bt .Lar_even
	add #-1, r13
	mov r14, r4
	add #QX+4, r4
	mov.l .Lar_ten, r5
	mov r14, r6
	add #QX, r6
	FAR qmul
.Lar_even:
	shar r13		! QT = sqrt W, scale r13
	FAR qsqrt
	mov r9, r0
	tst r0, r0
	bf .Lar_acos
	mov.l .Lar_to_asin, r0
	jmp @r0
	nop
.Lar_acos:
	mov r13, r0		! z from 0.1 to 1 stays a Q value
	cmp/eq #-1, r0
	bf .Lar_pack_acos
	mov.l .Lar_acos_fast, r0
	jmp @r0
	nop
.Lar_pack_acos:
	mov r14, r5		! acos: z = sqrt W 10^r13, packed to 23 digits
	add #QT+4, r5
	mov r13, r1
	FAR acc_from_q
	mov r8, r4
	mov r14, r5
	mov #0, r2
	mov #14, r6
	FAR finish
	add #4, r15
	mov.l .Lar_to_atan, r0
	jmp @r0
	nop
	.balign 4
.Lar_ten:
	.long q_ten
.Lar_to_atan:
	.long arc_atan
.Lar_to_asin:
	.long arc_asin
.Lar_acos_fast:
	.long acos_fast
	POOL qmul, qsqrt, acc_from_q, finish

	.org 0x3FC8
slot60_tanh_small:		! x - x^3 / 3
	bra small_series
	mov #3, r3

! log_wide, on: the sum += k ln 2 (r12 = k) and ln (1 + v) = v - v^2/2 +
! v |v|^2 (1/3 - ...) (r13: 0 for v > 0, 1 for v < 0, 2 for none), the
! additions first; r12 = a borrow.
log_wide_sum:
	tst r12, r12
	bt .Lsm_v
.Lsm_ln2:
	mov r14, r4
	mov.l .Lsm_ln2w, r5
	mov r14, r6
	mov.l .Lsm_wadd, r0
	jsr @r0
	mov #16, r1
	dt r12
	bf .Lsm_ln2
.Lsm_v:
	mov r13, r0
	cmp/eq #2, r0
	bt .Lsm_next
	mov r14, r4
	mov r14, r6
	tst r13, r13
	bf .Lsm_minus
	mov r14, r5
	add #QU, r5
	mov.l .Lsm_wadd, r0
	jsr @r0			! + v
	mov #16, r1
	mov r14, r5
	add #QS, r5
	mov.l .Lsm_wadd, r0
	jsr @r0			! + v^3 (...)
	mov #16, r1
	bra .Lsm_half
	nop
.Lsm_minus:
	mov r14, r5
	add #QU, r5
	mov.l .Lsm_wsub, r0
	jsr @r0			! - |v|
	mov #16, r1
	mov r0, r12
	mov r14, r5
	add #QS, r5
	mov.l .Lsm_wsub, r0
	jsr @r0			! - |v|^3 (...)
	mov #16, r1
	or r0, r12
.Lsm_half:
	mov r14, r5
	add #QX, r5
	mov.l .Lsm_wsub, r0
	jsr @r0			! - v^2 / 2
	mov #16, r1
	or r0, r12
.Lsm_next:
	mov.l .Lsm_part, r0
	jmp @r0
	nop
	.balign 4
.Lsm_ln2w:
	.long ln2_wide
.Lsm_wadd:
	.long wadd_n
.Lsm_wsub:
	.long wsub_n
.Lsm_part:
	.long log_wide_log10

	.org 0x405C
slot61_asinh_small:		! x - x^3 / 6
	bra small_series
	mov #1, r3

! log_wide, on: QS = |v|^3 (1/3 - v/4 + ...), QX = v^2 / 2, the sum = -ln r.
! v^2 and v^3 to 96 bits, so that the 64-bit series leaves some 2^-78.
log_wide_series:
	mov.l .Lls_coef, r4
	mov r14, r5
	add #QU, r5		! |v| as a Q value
	mov #11, r6
	mov #1, r3
	sub r13, r3		! alternating for v > 0
	mov.l .Lls_horner, r0
	jsr @r0			! QP = 1/3 - v/4 + ... + v^11/14
	mov #12, r7
	mov r14, r4
	add #ACC1, r4
	mov r14, r5
	add #QU+4, r5
	mov r14, r6
	add #QX, r6
	mov.l .Lls_qmul, r0
	jsr @r0			! QX = |v|^3, three fraction words
	nop
	mov r14, r4
	add #QX, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QS, r6
	mov.l .Lls_qmul, r0
	jsr @r0			! QS = |v|^3 times the series, four words
	nop
	mov r14, r4		! QX = v^2 / 2, four words
	add #ACC1, r4
	mov.l @r4, r1
	mov.l @(4,r4), r2
	mov.l @(8,r4), r3
	shlr r1
	rotcr r2
	rotcr r3
	mov r14, r4
	add #QX, r4
	mov #0, r0
	mov.l r0, @r4
	mov.l r1, @(4,r4)
	mov.l r2, @(8,r4)
	mov.l r3, @(12,r4)
	mov.l @(4,r9), r1	! the sum = -ln r, its fourth word signed
	mov.l @(8,r9), r2
	mov.l @r11, r3
	cmp/pz r3
	bt .Lls_store
	mov #0, r0
	sett
	subc r0, r2
	subc r0, r1
.Lls_store:
	mov.l r1, @(4,r14)
	mov.l r2, @(8,r14)
	mov.l r3, @(12,r14)
	mov.l .Lls_part, r0
	jmp @r0
	nop
	.balign 4
.Lls_coef:
	.long ln_coef + 48	! 1/14
.Lls_horner:
	.long horner
.Lls_qmul:
	.long qmul
.Lls_part:
	.long log_wide_sum

	.org 0x40F0
slot62_atanh_small:		! x + x^3 / 3
	bra small_series
	mov #2, r3

! x = x +- c x^3 for the small-argument routines, rounded to 23 digits so
! that the API's chop to 15 digits gives the nearest digits: r3 bit 0
! subtracts, bit 1 takes c = 1/3 instead of 1/6. The next term, x^5 / 120 or smaller, lies
! below the 23rd digit for |x| up to 10^-7. The cube is built in the RAM
! window's last 14 bytes, past every accumulator the routines use.
small_series:
	sts.l pr, @-r15
	mov.l r4, @-r15
	mov.l r3, @-r15
	mov.l .Lss_t, r5
	mov.l @r4, r0
	mov.l r0, @r5
	mov.l @(4,r4), r0
	mov.l r0, @(4,r5)
	mov.l @(8,r4), r0
	mov.l r0, @(8,r5)
	mov.w @(12,r4), r0
	mov.w r0, @(12,r5)
	mov r5, r4
	mov.l @(4,r15), r5
	FCALL slot9_multiply	! t = x^2
	mov.l .Lss_t, r4
	mov.l @(4,r15), r5
	FCALL slot9_multiply	! t = x^3
	mov.l @r15, r0
	mov.l .Lss_sixth, r5
	tst #2, r0
	bt .Lss_c
	mov.l .Lss_third, r5
.Lss_c:
	mov.l .Lss_t, r4
	FCALL slot9_multiply	! t = c x^3
	mov.l @r15+, r0
	and #1, r0
	or #2, r0		! the sum rounded to 23 digits
	mov r0, r3
	mov.l @r15+, r4
	mov.l .Lss_t, r5
	FCALL addsub
	lds.l @r15+, pr
	rts
	nop
	.balign 4
.Lss_t:
	.long RAM + 0x60
.Lss_sixth:
	.long sixth
.Lss_third:
	.long third
! 1/6 and 1/3 to 23 digits, exponent word -1 (read by 16-bit loads, big-endian here).
sixth:
	.byte 0x01, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66
	.word 0x0999
	.balign 4
third:
	.byte 0x03, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33
	.word 0x0999

! The arc tangent in grads: |x| > 1 is turned into 1/|x| (a quarter turn
! less the result); t = |x| at most 1 then gives, below 10^-2, t (1 - t^2/3
! + t^4/5 ...) read as T 10^e so that it keeps its digits, else
! atan (j/8) + atan d with j/8 the nearest eighth and d = (t - j/8) /
! (1 + t j/8), |d| <= 1/16.
atan_core:
	sts.l pr, @-r15
	mov.l r8, @-r15
	mov.l r9, @-r15
	mov.l r10, @-r15
	mov.l r11, @-r15
	mov.l r12, @-r15
	mov.l r13, @-r15
	mov.l r14, @-r15
	mov r4, r8
	mov.l .Lat_ram, r14
	FAR fn_unpack
	cmp/eq #KIND_FINITE, r0
	bt .Lat_finite
	cmp/eq #KIND_ZERO, r0
	bf .Lat_kind
	mov r8, r4
	mov #14, r6
	FAR put_zero
	bra .Lat_ret
	nop
.Lat_kind:
	mov.l .Lat_settle, r0
	jmp @r0
	nop
.Lat_finite:
	mov #0, r12		! inverted
	cmp/pl r10
	bt .Lat_invert
	tst r10, r10
	bf .Lat_t
	mov.l @r14, r0		! exponent 0: above 1 unless exactly 1
	mov.l .Lat_digit1, r1
	cmp/eq r0, r1
	bf .Lat_invert
	mov.l @(4,r14), r0
	mov.l @(8,r14), r1
	or r1, r0
	mov.l @(12,r14), r1
	or r1, r0
	tst r0, r0
	bt .Lat_t
.Lat_invert:
	mov r14, r4		! t = 1 / |x|, back in the accumulator
	mov #0, r1
	mov r14, r6
	add #QX+4, r6
	FAR q_from_acc
	mov r14, r4
	add #QX+4, r4
	bsr qrecip
	nop
	mov r14, r5
	add #QT+4, r5
	mov r10, r1
	neg r1, r1
	FAR acc_from_q
	mov r14, r5
	FAR norm
	mov r1, r10
	mov #1, r12
.Lat_t:
	mov #-3, r0
	cmp/gt r0, r10
	bt .Lat_mid
	! t < 10^-2: QU = T P(t^2) at scale e
	mov r14, r4
	mov #0, r1
	mov r14, r6
	add #QU+4, r6
	FAR q_from_acc
	mov r14, r4
	mov r10, r1
	mov r14, r6
	add #QS+4, r6
	FAR q_from_acc
	mov r14, r4
	add #QS+4, r4
	mov r4, r5
	mov r14, r6
	add #QS, r6
	FAR qmul
	mov.l .Lat_coef_small, r4
	mov r14, r5
	add #QS+4, r5
	mov #6, r6
	mov #1, r3
	mov #24, r7
	FAR horner
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QU, r6
	FAR qmul
	tst r12, r12
	bt .Lat_grads
	mov r14, r5		! inverted: the result as a plain Q value
	add #QU+4, r5
	mov r10, r1
	FAR acc_from_q
	mov r14, r5
	FAR norm
	mov r14, r4
	mov r14, r6
	add #QU+4, r6
	FAR q_from_acc
	bra .Lat_quarter
	mov #0, r10
.Lat_mid:
	mov r14, r4		! t
	mov r10, r1
	mov r14, r6
	add #QX+4, r6
	FAR q_from_acc
atan_mid_q:
	mov r14, r4
	add #QX+4, r4
	mov.l @r4, r0		! j = the nearest eighth: 8 t rounded
	shll2 r0
	shll r0
	mov.l @(4,r4), r1
	shlr16 r1
	shlr8 r1
	shlr2 r1
	shlr2 r1		! the top four fraction bits
	add #1, r1
	shlr r1
	add r1, r0
	mov r0, r13
	mov r14, r5		! QS = j/8
	add #QS+4, r5
	mov r0, r1
	shlr2 r1
	shlr r1
	mov.l r1, @r5
	mov #7, r1
	and r1, r0
	shll16 r0
	shll8 r0
	shll2 r0
	shll2 r0
	shll r0
	mov.l r0, @(4,r5)
	mov #0, r0
	mov.l r0, @(8,r5)
	mov r14, r6		! QT = t j/8
	add #QT, r6
	FAR qmul
	mov r14, r4		! QT = 1 + t j/8
	add #QT+4, r4
	mov.l .Lat_one, r5
	FAR q_add
	mov r14, r4		! QU = |t - j/8|, its sign in r9
	add #QX+4, r4
	mov r14, r5
	add #QS+4, r5
	FAR q_sub
	mov r0, r9
	mov r14, r0
	add #QX+4, r0
	mov r14, r1
	add #QU+4, r1
	mov.l @r0, r2
	mov.l r2, @r1
	mov.l @(4,r0), r2
	mov.l r2, @(4,r1)
	mov.l @(8,r0), r2
	mov.l r2, @(8,r1)
	mov r14, r4
	add #QT+4, r4
	bsr qrecip		! QT = 1 / (1 + t j/8)
	nop
	mov r14, r4
	add #QU+4, r4
	mov r14, r5
	add #QT+4, r5
	mov r14, r6
	add #QX, r6
	FAR qmul		! QX = |d|
	mov r14, r4
	add #QX+4, r4
	mov r4, r5
	mov r14, r6
	add #QS, r6
	FAR qmul		! QS = d^2
	mov.l .Lat_coef_mid, r4
	mov r14, r5
	add #QS+4, r5
	mov #8, r6
	mov #1, r3
	mov #24, r7
	FAR horner
	mov r14, r4
	add #QX+4, r4
	mov r14, r5
	add #QP+4, r5
	mov r14, r6
	add #QP, r6
	FAR qmul		! QP = |atan d|
	mov r13, r0		! QU = atan (j/8) +- |atan d|
	mov r0, r1
	shll r0
	add r1, r0
	shll2 r0
	mov.l .Lat_table, r1
	add r0, r1
	mov r14, r4
	add #QU+4, r4
	mov.l @r1, r0
	mov.l r0, @r4
	mov.l @(4,r1), r0
	mov.l r0, @(4,r4)
	mov.l @(8,r1), r0
	mov.l r0, @(8,r4)
	mov r14, r5
	add #QP+4, r5
	tst r9, r9
	bf .Lat_minus
	FAR q_add
	bra .Lat_sum
	nop
.Lat_minus:
	FAR q_sub
.Lat_sum:
	mov #0, r10
	tst r12, r12
	bt .Lat_grads
.Lat_quarter:
	mov r14, r4		! a quarter turn less it
	add #QU+4, r4
	mov.l .Lat_pio2, r5
	FAR q_sub
.Lat_grads:
	mov r14, r4		! radians to grads
	add #QU+4, r4
	mov.l .Lat_grad, r5
	mov r14, r6
	add #QU, r6
	FAR qmul
	mov r8, r4
	mov r14, r5
	add #QU+4, r5
	mov r10, r1
	mov r11, r2
	FAR q_finish
.Lat_ret:
	mov.l .Lat_return, r0
	jmp @r0
	nop
	.balign 4
.Lat_ram:
	.long RAM
.Lat_settle:
	.long fn_settle
.Lat_return:
	.long fn_return
.Lat_digit1:
	.long 0x01000000
.Lat_coef_small:
	.long ln_coef + 60	! 1/13, 1/11, ..., 1/1
.Lat_coef_mid:
	.long ln_coef + 12	! 1/17, 1/15, ..., 1/1
.Lat_table:
	.long atan_table
.Lat_one:
	.long q_one
.Lat_pio2:
	.long pi_over_2
.Lat_grad:
	.long grads_per_radian
	POOL fn_unpack, put_zero, q_from_acc, acc_from_q, norm, qmul, horner, q_add, q_sub, q_finish

! The steps of ahyp_core below 10^100, |x| in the operand and in T (r9 0
! asinh, 1 acosh).
ahyp_steps:
	tst r9, r9
	bf .Lay_acosh
	mov r8, r5
	FAR slot9_multiply	! T = x^2
	mov.l @(4,r15), r4	! |x| to the stack, x^2 to the operand
	mov.l @r4, r0
	mov.l r0, @-r15
	mov.l @(4,r4), r0
	mov.l r0, @-r15
	mov.l @(8,r4), r0
	mov.l r0, @-r15
	mov.w @(12,r4), r0
	mov.l r0, @-r15
	mov.l .Lay_t, r5
	mov.l @r5, r0
	mov.l r0, @r4
	mov.l @(4,r5), r0
	mov.l r0, @(4,r4)
	mov.l @(8,r5), r0
	mov.l r0, @(8,r4)
	mov.w @(12,r5), r0
	mov.w r0, @(12,r4)
	mov r5, r4
	mov.l .Lay_one, r5
	FAR slot7_add
	mov.l .Lay_t, r4
	FAR slot11_sqrt
	mov.l .Lay_t, r4
	mov.l .Lay_one, r5
	FAR slot7_add		! T = 1 + sqrt (x^2 + 1)
	mov.l @(20,r15), r4
	mov.l .Lay_t, r5
	FAR slot10_divide	! sqrt (x^2 + 1) - 1 = x^2 / T, keeping its digits
	mov.l .Lay_t, r4	! T = |x|
	mov.l @r15+, r0
	mov.w r0, @(12,r4)
	mov.l @r15+, r0
	mov.l r0, @(8,r4)
	mov.l @r15+, r0
	mov.l r0, @(4,r4)
	mov.l @r15+, r0
	bra .Lay_u
	mov.l r0, @r4
.Lay_acosh:
	mov.l .Lay_one, r5
	FAR slot8_subtract	! T = x - 1
	mov.l @(4,r15), r4
	mov.l .Lay_one, r5
	FAR slot7_add		! x + 1
	mov.l @(4,r15), r4
	mov.l .Lay_t, r5
	FAR slot9_multiply
	mov.l @(4,r15), r4
	FAR slot11_sqrt
.Lay_u:
	mov.l @(4,r15), r4
	mov.l .Lay_t, r5
	FAR slot7_add		! u
	mov.l @(4,r15), r4
	mov #F_ONEPLUS, r3
	FAR log_core
	mov.l .Lay_back, r1
	jmp @r1
	nop
	.balign 4
.Lay_t:
	.long RAM + 0x60
.Lay_one:
	.long wide_one
.Lay_back:
	.long ahyp_sign
	POOL slot9_multiply, slot7_add, slot11_sqrt, slot10_divide, slot8_subtract, log_core

