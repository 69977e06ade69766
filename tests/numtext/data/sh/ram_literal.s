! Stores R4's low halfword at RAM-window byte 0x24 through a literal address.
	mov.l	ram,r1
	mov.w	r4,@r1
	rts
	mov.l	@r1,r0
	.align	2
ram:	.long	0x80302024
