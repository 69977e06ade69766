! Unsigned 32-bit division: R1 = R1 / R0, by DIV0U and 32 x (ROTCL; DIV1).
	mov	#0,r2
	div0u
	.rept	32
	rotcl	r1
	div1	r0,r2
	.endr
	rotcl	r1
	rts
	nop
