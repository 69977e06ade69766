! Drives the BCD unit: R0 = R4 + R5 (or with the control word in R6), R7 = control word after.
	mov.l	control,r1
	mov.l	operand_a,r2
	mov.l	operand_b,r3
	mov.l	result,r8
	mov.l	r4,@r2
	mov.l	r5,@r3
	mov.l	r6,@r1
	mov.l	@r8,r0
	rts
	mov.l	@r1,r7
	.align	2
control:	.long	0xA44C0010
operand_a:	.long	0xA44C0014
operand_b:	.long	0xA44C0018
result:	.long	0xA44C001C
