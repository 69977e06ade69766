! MOVA gives the image address of a literal: loads read it and JMP reaches code there.
	mova	literal,r0
	mov.l	@r0,r1
	mova	code,r0
	jmp	@r0
	nop
	.align	2
literal:	.long	0x12345678
code:	mov	#5,r2
	rts
	nop
